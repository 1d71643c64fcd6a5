#!/usr/bin/env python3
"""Prints each benchmark figure against its floor: "X" is compared with "X/floor".

A figure reporting the counter stall_ms (the longest gap of the interface thread's event loop)
is printed once more against the fixed floor of 200 ms, the most a window may stall. The peak
memory of scrolling a register (counter peak_MiB) is printed against 150 MiB and against the
same on the small register plus 10 %.

A figure or floor that failed (SkipWithError) is printed as failed with its reason; counters a
figure reports (peak memory, rows, pages per second) are printed beside it. Never ends in a
traceback on what a benchmark wrote: a file that cannot be read is named and skipped.
"""
import json
import re
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# Google Benchmark appends the run's options to a figure's name ("/iterations:2",
# "/repeats:3", "/real_time", "/min_time:1.000"): the figure is the name without them.
OPTION = re.compile(r"/(iterations|repeats|min_time|min_warmup_time|threads):[^/]*$|/(real_time|manual_time)$")


def base_name(name):
    while True:
        stripped = OPTION.sub("", name)
        if stripped == name:
            return name
        name = stripped


figures = {}  # name -> {"time": seconds or None, "error": text or None, "counters": {...}}
unreadable = []
for path in sys.argv[1:]:
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        unreadable.append(f"{path}: {e}")
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        name = base_name(b.get("name", "?"))
        entry = figures.setdefault(name, {"time": None, "error": None, "counters": {}})
        if b.get("error_occurred"):
            entry["error"] = b.get("error_message") or "ошибка без описания"
            continue
        try:
            t = float(b["real_time"]) * UNITS.get(b.get("time_unit", "ns"), 1e-9)
        except (KeyError, TypeError, ValueError):
            entry["error"] = "нет времени в результате"
            continue
        # Of repeated runs of a figure the fastest counts.
        entry["time"] = t if entry["time"] is None else min(entry["time"], t)
        for key, value in b.items():
            if key in ("peak_MiB", "rows_read", "rows_seen", "pages/s", "max_gap_ms", "stall_ms",
                       "cpu_ms"):
                entry["counters"][key] = value


def shown(entry):
    if entry is None:
        return "-"
    if entry["error"]:
        return "FAILED"
    if entry["time"] is None:
        return "-"
    return f"{entry['time'] * 1e3:.3f}ms"


print(f"{'figure':64} {'time':>14} {'floor':>14} {'ratio':>8}  counters")
failed = 0
for name in sorted(figures):
    if name.endswith("/floor"):
        continue
    entry = figures[name]
    floor = figures.get(name + "/floor")
    ratio = "-"
    if entry["error"] or (floor and floor["error"]):
        ratio = "FAILED"
    elif entry["time"] is not None and floor and floor["time"]:
        ratio = f"{entry['time'] / floor['time']:.2f}"
    elif floor and floor["time"] == 0:
        ratio = "n/a"
    counters = " ".join(f"{k}={v:.1f}" if isinstance(v, float) else f"{k}={v}"
                        for k, v in sorted(entry["counters"].items()))
    print(f"{name:64} {shown(entry):>14} {shown(floor):>14} {ratio:>8}  {counters}")
    for what, e in (("figure", entry), ("floor", floor)):
        if e and e["error"]:
            failed += 1
            print(f"    {what} failed: {e['error']}")
for name in sorted(figures):
    # A floor without its figure is still printed, so that nothing measured is hidden.
    if name.endswith("/floor") and name[: -len("/floor")] not in figures:
        print(f"{name:64} {'-':>14} {shown(figures[name]):>14} {'-':>8}")
for line in unreadable:
    print(f"unreadable result: {line}")
if failed or unreadable:
    print(f"{failed} figure(s) failed, {len(unreadable)} result file(s) unreadable")

STALL_FLOOR_MS = 200.0
stalls = sorted(name for name, e in figures.items()
                if "stall_ms" in e["counters"] or (e["error"] and name.startswith("Stall")))
if stalls:
    print()
    print(f"{'stall of the interface thread':64} {'stall':>14} {'floor':>14} {'ratio':>8}")
    for name in stalls:
        e = figures[name]
        if e["error"]:
            print(f"{name:64} {'FAILED':>14} {STALL_FLOOR_MS:>12.0f}ms {'FAILED':>8}")
            print(f"    figure failed: {e['error']}")
            continue
        try:
            stall = float(e["counters"]["stall_ms"])
        except (TypeError, ValueError):
            print(f"{name:64} {'-':>14} {STALL_FLOOR_MS:>12.0f}ms {'-':>8}")
            continue
        verdict = "" if stall <= STALL_FLOOR_MS else "  OVER THE FLOOR"
        print(f"{name:64} {stall:>12.0f}ms {STALL_FLOOR_MS:>12.0f}ms "
              f"{stall / STALL_FLOOR_MS:>8.2f}{verdict}")

PEAK_LIMIT_MIB = 150.0
GROWTH_LIMIT = 1.10
scrolls = sorted(name for name, e in figures.items()
                 if "peak_MiB" in e["counters"] and not name.endswith("/floor"))
if scrolls:
    print()
    print(f"{'peak memory while scrolling':64} {'peak':>14} {'small':>14} {'growth':>8}")
    for name in scrolls:
        peak = float(figures[name]["counters"]["peak_MiB"])
        small = figures.get(name + "/floor")
        small_peak = None
        if small and not small["error"] and "peak_MiB" in small["counters"]:
            small_peak = float(small["counters"]["peak_MiB"])
        growth = f"{peak / small_peak:.2f}" if small_peak else "-"
        verdicts = []
        if peak > PEAK_LIMIT_MIB:
            verdicts.append(f"OVER {PEAK_LIMIT_MIB:.0f} MiB")
        if small_peak and peak > small_peak * GROWTH_LIMIT:
            verdicts.append("GROWS OVER 10 %")
        small_text = f"{small_peak:.1f}MiB" if small_peak else "-"
        print(f"{name:64} {peak:>11.1f}MiB {small_text:>14} {growth:>8}"
              + ("  " + ", ".join(verdicts) if verdicts else ""))
