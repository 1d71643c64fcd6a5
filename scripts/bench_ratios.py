#!/usr/bin/env python3
"""Prints each benchmark figure against its floor: "X" is compared with "X/floor"."""
import json
import sys

times = {}
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        # Of repeated runs of a figure the fastest counts.
        t = b["real_time"] * unit
        times[b["name"]] = min(t, times.get(b["name"], t))

print(f"{'figure':58} {'time':>12} {'floor':>12} {'ratio':>8}")
for name, t in sorted(times.items()):
    if name.endswith("/floor"):
        continue
    floor = times.get(name + "/floor")
    if floor is None:
        print(f"{name:58} {t*1e3:10.3f}ms {'-':>12} {'-':>8}")
    else:
        print(f"{name:58} {t*1e3:10.3f}ms {floor*1e3:10.3f}ms {t/floor:8.2f}")
