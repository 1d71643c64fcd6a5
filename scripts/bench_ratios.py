#!/usr/bin/env python3
"""Prints every benchmark figure against its floor and the limit it is held to, says plainly
whether it is met, and exits 0 only when every figure with a limit met it.

    bench_ratios.py [--rows N] [--engines e1,e2,...] [--partial] [--program-failed TEXT]...
                    result.json...

--partial (a run of some figures only): a figure of which neither it nor its floor was measured
is left out instead of failed.

A figure "X" is compared with "X/floor", measured in the same run. The limits:
  - the register (bench_register), for each engine at N rows:
      opening (first screen)          <= 1.2 x the same on 1,000 rows
      peak memory scrolling every row <= 150 MB (10^6 bytes), and <= 1.10 x the same on 1,000 rows
      jump to the last row            <= 1.0 x the engine's own client reading every row
      search of the last row          <= 1.5 x the engine's own client reading the column
    and one line that is no limit: the client reading every column of every row divided by its
    reading of the searched column, the least any search that reads every row once, in the
    register's one order and with all its columns, can be against the search's floor;
  - the stall probe (bench_stall, counter stall_ms): each operation's longest gap of the
    interface thread's event loop <= 200 ms;
  - start-up to the main window (bench_startup) <= 2 x a bare Qt window;
  - every other figure (print, preview) is printed against its floor without a limit.

A figure or floor that failed (SkipWithError), or that an expected engine lacks, is printed as
failed with its reason and counts as not met. Never ends in a traceback on what a benchmark
wrote: the figures of a file a dying program left unfinished are still read, and a file that
cannot be read at all is named.
"""
import json
import math
import os
import re
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# Google Benchmark appends the run's options to a figure's name ("/iterations:2",
# "/repeats:3", "/real_time", "/min_time:1.000"): the figure is the name without them.
OPTION = re.compile(
    r"/(iterations|repeats|min_time|min_warmup_time|threads):[^/]*$|/(real_time|manual_time)$")

OPEN_LIMIT = 1.2
PEAK_LIMIT_MB = 150.0
MB_PER_MIB = 1.048576
GROWTH_LIMIT = 1.10
LAST_ROW_LIMIT = 1.0
SEARCH_LIMIT = 1.5
STALL_LIMIT_MS = 200.0
STARTUP_LIMIT = 2.0
SMALL_ROWS = 1000

# The engines in the order they are printed, with the variable that names each server.
ENGINES = [("sqlite", None), ("postgres", "QUENDRAL_TEST_PG"), ("mariadb", "QUENDRAL_TEST_MYSQL"),
           ("firebird", "QUENDRAL_TEST_IBASE"), ("odbc", "QUENDRAL_TEST_ODBC")]
# The stall probe's operations: figure prefix, text, the engines it is measured on.
SERVERS = {"postgres", "mariadb", "firebird", "odbc"}
STALLS = [
    ("StallConnect", "connecting", None),
    ("StallConnectUnresolvable", "connecting to an unresolvable host", {"postgres", "mariadb", "firebird"}),
    ("StallConnectSilent", "connecting to an address that never answers", {"postgres", "mariadb", "firebird"}),
    ("StallRegisterOpen", "opening the register", None),
    ("StallRegisterSettle", "settling the reading", None),
    ("StallRegisterLastRow", "moving to the last row", None),
    ("StallRegisterSearch", "searching", None),
    ("StallRegisterScroll", "scrolling", None),
    ("StallRegisterKeyEvicted", "a key onto a row no longer in memory", None),
    ("StallRegisterWrite", "reading again after a write from the grid", None),
    ("StallSave", "saving", None),
    ("StallSaveHangingServer", "saving to a server that hangs", SERVERS),
    ("StallReadyRegister", "making the ready register", SERVERS),
]

# The figures of bench_startup, bench_print and bench_preview.
OTHERS = ["start-up to the main window", "1000 certificates printed to one PDF", "preview opened",
          "zoom change at 100%"]


def base_name(name):
    while True:
        stripped = OPTION.sub("", name)
        if stripped == name:
            return name
        name = stripped


def runs_of(text):
    """The runs of a result file; of an unfinished file (a program that died), those written."""
    try:
        return json.loads(text).get("benchmarks", []), None
    except ValueError as e:
        error = e
    start = text.find('"benchmarks"')
    start = text.find("[", start) + 1 if start >= 0 else 0
    if start <= 0:
        return [], f"unreadable: {error}"
    runs, decoder = [], json.JSONDecoder()
    while True:
        while start < len(text) and text[start] in " \t\r\n,":
            start += 1
        try:
            run, start = decoder.raw_decode(text, start)
        except ValueError:
            break
        if isinstance(run, dict):
            runs.append(run)
    return runs, f"unfinished ({len(runs)} figure(s) read)"


def number(value):
    try:
        value = float(value)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


class Figures:
    def __init__(self):
        self.entries = {}  # name -> {"time": seconds or None, "error": text, "counters": {}}
        self.notes = []

    def read(self, path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as e:
            self.notes.append(f"unreadable result {path}: {e}")
            return
        if not text.strip():
            # A program none of whose figures ran (a filter) writes nothing.
            self.notes.append(f"result {path}: empty, no figure ran")
            return
        runs, problem = runs_of(text)
        if problem and problem.startswith("unreadable"):
            self.notes.append(f"{problem.split(':')[0]} result {path}:{problem.split(':', 1)[1]}")
        elif problem:
            self.notes.append(f"result {path}: {problem}")
        for b in runs:
            if not isinstance(b, dict) or b.get("run_type") == "aggregate":
                continue
            name = base_name(str(b.get("name", "?")))
            entry = self.entries.setdefault(name, {"time": None, "error": None, "counters": {}})
            if b.get("error_occurred"):
                entry["error"] = b.get("error_message") or "failed without a reason"
                continue
            t = number(b.get("real_time"))
            if t is None:
                entry["error"] = "no time in the result"
                continue
            t *= UNITS.get(b.get("time_unit", "ns"), 1e-9)
            # Of repeated runs of a figure the fastest counts.
            entry["time"] = t if entry["time"] is None else min(entry["time"], t)
            for key, value in b.items():
                if key in ("peak_MiB", "rows_read", "rows_seen", "pages/s", "stall_ms", "cpu_ms"):
                    if number(value) is not None:
                        entry["counters"][key] = number(value)

    def get(self, name):
        return self.entries.get(name)


def ms(seconds):
    return "-" if seconds is None else f"{seconds * 1e3:.1f} ms"


class Report:
    COLUMNS = f"{'':10} {'figure':44} {'value':>13} {'floor':>13} {'ratio':>7} {'limit':>13}  verdict"

    def __init__(self, partial):
        self.partial = partial
        self.met = 0
        self.not_met = 0
        self.failed = 0
        self.informative = 0

    def line(self, engine, what, value="-", floor="-", ratio="-", limit="-", verdict=""):
        print(f"{engine:10} {what:44} {value:>13} {floor:>13} {ratio:>7} {limit:>13}  {verdict}")

    def fail(self, engine, what, reason, limit):
        self.failed += 1
        self.line(engine, what, "FAILED", "-", "-", limit, "NOT met: failed")
        print(f"{'':10}     reason: {reason}")

    def verdict(self, ok):
        if ok:
            self.met += 1
            return "met"
        self.not_met += 1
        return "NOT met"

    def ratio(self, engine, what, figure, floor, limit, figures, floor_text=None):
        """Time of `figure` against time of `floor`, held to `limit` (None: informative)."""
        limit_text = f"<= {limit:.2f}x" if limit is not None else "none"
        f, fl = figures.get(figure), figures.get(floor)
        if self.partial and f is None and fl is None:
            return None
        for name, e, role in ((figure, f, "figure"), (floor, fl, "floor")):
            if e is None:
                return self.fail(engine, what, f"{role} {name} was not measured", limit_text)
            if e["error"]:
                return self.fail(engine, what, f"{role} {name}: {e['error']}", limit_text)
            if e["time"] is None:
                return self.fail(engine, what, f"{role} {name}: no time", limit_text)
        if fl["time"] <= 0:
            return self.fail(engine, what, f"floor {floor} took no measurable time", limit_text)
        r = f["time"] / fl["time"]
        if limit is None:
            self.informative += 1
            verdict = "(no limit)"
        else:
            verdict = self.verdict(r <= limit)
        self.line(engine, what, ms(f["time"]), floor_text or ms(fl["time"]), f"{r:.2f}",
                  limit_text, verdict)
        return f, fl


def measured(figures, *names):
    """Whether some of the names was measured (for --partial)."""
    return any(n in figures.entries for n in names)


def scroll_peak(figures, name, role):
    """The peak memory (MB) a scrolling figure reported (in MiB), or None and the reason."""
    entry = figures.get(name)
    if entry is None:
        return None, f"{role} {name} was not measured"
    if entry["error"]:
        return None, f"{role} {name}: {entry['error']}"
    peak = entry["counters"].get("peak_MiB")
    if peak is None or peak <= 0:
        return None, f"{role} {name}: no peak memory"
    return peak * MB_PER_MIB, None


def engines_expected(figures, named):
    seen = set()
    for name in figures.entries:
        parts = name.split("/")
        if len(parts) >= 2 and (parts[0].startswith("Register") or parts[0].startswith("Stall")):
            seen.add(parts[1])
    expected = [e for e, _ in ENGINES if e in seen or e in named]
    return expected + sorted(seen - set(expected))


def main(argv):
    rows, named, failed_programs, paths, partial = None, None, [], [], False
    i = 0
    while i < len(argv):
        if argv[i] == "--partial":
            partial = True
            i += 1
            continue
        if argv[i] in ("--rows", "--engines", "--program-failed") and i + 1 < len(argv):
            if argv[i] == "--rows":
                rows = argv[i + 1]
            elif argv[i] == "--engines":
                named = [e for e in argv[i + 1].split(",") if e]
            else:
                failed_programs.append(argv[i + 1])
            i += 2
            continue
        paths.append(argv[i])
        i += 1
    if named is None:
        named = [e for e, var in ENGINES if var is None or os.environ.get(var)]
    rows = rows or os.environ.get("QUENDRAL_BENCH_ROWS") or "1000000"

    figures = Figures()
    for path in paths:
        figures.read(path)
    report = Report(partial)
    engines = engines_expected(figures, named)
    shown = set()

    print(f"The register at {rows} rows, each engine (small register: {SMALL_ROWS} rows)")
    print(Report.COLUMNS)
    for e in engines:
        report.ratio(e, "opening (first screen) vs 1,000 rows", f"RegisterOpen/{e}",
                              f"RegisterOpen/{e}/floor", OPEN_LIMIT, figures)
        # Peak memory while scrolling every row: against 150 MB and the small register + 10 %.
        peak, peak_reason = scroll_peak(figures, f"RegisterScroll/{e}", "figure")
        small_peak, small_reason = scroll_peak(figures, f"RegisterScroll/{e}/floor", "floor")
        peak_limit, growth_limit = f"<= {PEAK_LIMIT_MB:.0f} MB", f"<= {GROWTH_LIMIT:.2f}x"
        if partial and not measured(figures, f"RegisterScroll/{e}", f"RegisterScroll/{e}/floor"):
            pass
        elif peak is None:
            report.fail(e, "peak memory scrolling every row", peak_reason, peak_limit)
            report.fail(e, "peak memory growth vs 1,000 rows", peak_reason, growth_limit)
        else:
            report.line(e, "peak memory scrolling every row", f"{peak:.1f} MB", "-", "-",
                        peak_limit, report.verdict(peak <= PEAK_LIMIT_MB))
            if small_peak is None:
                report.fail(e, "peak memory growth vs 1,000 rows", small_reason, growth_limit)
            else:
                report.line(e, "peak memory growth vs 1,000 rows", f"{peak:.1f} MB",
                            f"{small_peak:.1f} MB", f"{peak / small_peak:.2f}", growth_limit,
                            report.verdict(peak <= small_peak * GROWTH_LIMIT))
        report.ratio(e, "jump to the last row vs client, every row", f"RegisterLastRow/{e}",
                     f"RegisterLastRow/{e}/floor", LAST_ROW_LIMIT, figures)
        searched = report.ratio(e, "search of the last row vs client, column",
                                f"RegisterSearchLastRow/{e}", f"RegisterSearchLastRow/{e}/floor",
                                SEARCH_LIMIT, figures)
        if searched:
            cpu = searched[0]["counters"].get("cpu_ms")
            floor_cpu = searched[1]["counters"].get("cpu_ms")
            if cpu is not None and floor_cpu is not None:
                print(f"{'':10}     processor time of the program: search {cpu:.0f} ms, "
                      f"its floor {floor_cpu:.0f} ms")
        # Informative: the client reading every column against reading the searched column.
        every, column = figures.get(f"RegisterLastRow/{e}/floor"), figures.get(f"RegisterSearchLastRow/{e}/floor")
        what = "info: client every column / searched column"
        if partial and not (every or column):
            pass
        elif every and column and not every["error"] and not column["error"] \
                and every["time"] and column["time"]:
            report.line(e, what, ms(every["time"]), ms(column["time"]),
                        f"{every['time'] / column['time']:.2f}", "none", "(no limit: the least a "
                        "one-order search reading every column can be against its floor)")
        else:
            report.line(e, what, "-", "-", "-", "none", "(not measured: a floor failed)")
        shown.update({f"RegisterOpen/{e}", f"RegisterOpen/{e}/floor", f"RegisterScroll/{e}",
                      f"RegisterScroll/{e}/floor", f"RegisterLastRow/{e}",
                      f"RegisterLastRow/{e}/floor", f"RegisterSearchLastRow/{e}",
                      f"RegisterSearchLastRow/{e}/floor"})

    print()
    print(f"Stall probe: the longest gap of the interface thread's event loop, each engine "
          f"(limit {STALL_LIMIT_MS:.0f} ms)")
    print(Report.COLUMNS)
    limit_text = f"<= {STALL_LIMIT_MS:.0f} ms"
    for e in engines:
        for prefix, what, only in STALLS:
            if only is not None and e not in only:
                continue
            name = f"{prefix}/{e}"
            shown.add(name)
            entry = figures.get(name)
            if entry is None and partial:
                continue
            if entry is None:
                report.fail(e, what, f"{name} was not measured", limit_text)
            elif entry["error"]:
                report.fail(e, what, f"{name}: {entry['error']}", limit_text)
            elif entry["counters"].get("stall_ms") is None:
                report.fail(e, what, f"{name}: no stall_ms counter", limit_text)
            else:
                stall = entry["counters"]["stall_ms"]
                report.line(e, what, f"{stall:.0f} ms", "-", f"{stall / STALL_LIMIT_MS:.2f}",
                            limit_text, report.verdict(stall <= STALL_LIMIT_MS)
                            + f" (operation took {ms(entry['time'])})")
    # A stall figure of a name not listed above (a probe added later) is still held to 200 ms.
    for name in sorted(n for n, en in figures.entries.items()
                       if n not in shown and ("stall_ms" in en["counters"] or n.startswith("Stall"))):
        shown.add(name)
        entry = figures.get(name)
        if entry["error"]:
            report.fail("", name, entry["error"], limit_text)
        elif entry["counters"].get("stall_ms") is None:
            report.fail("", name, "no stall_ms counter", limit_text)
        else:
            stall = entry["counters"]["stall_ms"]
            report.line("", name, f"{stall:.0f} ms", "-", f"{stall / STALL_LIMIT_MS:.2f}",
                        limit_text, report.verdict(stall <= STALL_LIMIT_MS))

    print()
    print("Start-up, printing, preview and every other figure against its floor")
    print(Report.COLUMNS)
    others = {n for n in figures.entries if n not in shown and not n.endswith("/floor")}
    if not partial:
        others |= set(OTHERS)
    for name in sorted(others):
        limit = STARTUP_LIMIT if name.startswith("start-up") else None
        report.ratio("", name, name, name + "/floor", limit, figures)
        counters = (figures.get(name) or {"counters": {}})["counters"]
        if "pages/s" in counters:
            floor = figures.get(name + "/floor")
            floor_rate = floor["counters"].get("pages/s") if floor else None
            print(f"{'':10}     pages per second: {counters['pages/s']:.1f}"
                  + (f", floor {floor_rate:.1f}" if floor_rate is not None else ""))
        shown.update({name, name + "/floor"})
    for name in sorted(n for n in figures.entries if n not in shown):
        # A floor without its figure is still printed, so that nothing measured is hidden.
        report.fail("", name[: -len("/floor")], f"only its floor was measured ({ms(figures.get(name)['time'])})", "-")

    print()
    for note in figures.notes:
        print(f"note: {note}")
    for program in failed_programs:
        print(f"benchmark program failed: {program}")
    problems = report.not_met + report.failed + len(failed_programs) \
        + sum(1 for n in figures.notes if n.startswith("unreadable"))
    print(f"{report.met} figure(s) met their limit, {report.not_met} NOT met, {report.failed} "
          f"failed, {report.informative} without a limit; {len(failed_programs)} program(s) failed")
    print("every figure met its limit" if problems == 0 else "NOT every figure met its limit")
    return 0 if problems == 0 else 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Exception as e:  # the report's own fault: said in one line, never a traceback
        print(f"bench_ratios.py could not finish the report: {type(e).__name__}: {e}")
        sys.exit(2)
