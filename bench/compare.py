#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Comparison benchmark: the portal beside a bare program showing the same five pages
(quorin-bare-portal: one frameless 698x498 window, a tab control of five web views, nothing
else) and beside Chromium opening the same five pages as tabs, all on one private Xvfb against
the site stand-in on the build's bench port.

Figures, in milliseconds from just before the process is spawned (medians of the runs):
  mapped (X)     the first map of a top-level window of 300x200 or more, as an X client
                 watching the root window (xev) saw it: the same method for all three
  mapped (own)   the program's own first Expose of its window (portal and bare program)
  5th request    when the site stand-in logged the request for the last of the five pages:
                 a lower bound of "all five loaded", the same method for all three
  loaded         all five pages loaded: the fifth view's first loadFinished (portal and bare
                 program); for Chromium, when all five tabs answered document.readyState ==
                 "complete" over the DevTools protocol, polled every 50 ms
  count          the online count on screen (portal only)
  CPU ms         user + system CPU time of the process and its descendants when "loaded"
                 was seen (for Chromium this includes answering the DevTools polls); less
                 sensitive than the times to what else the machine is doing
  PSS            proportional set size summed over the process and all its descendants
                 (/proc/PID/smaps_rollup), read SETTLE seconds after the pages loaded; shared
                 library pages are split among every process on the machine that maps them, so
                 it drops while other Qt WebEngine programs run
  anon PSS       the anonymous part of that PSS (Pss_Anon + Pss_Shmem): heaps, JIT code,
                 buffers; shared only within the process tree (and shm with the X server), so
                 it does not move with what else runs on the machine

Usage: /usr/bin/python3 bench/compare.py [--build DIR] [--runs N] [--programs portal,bare,chromium]
"""

import argparse
import collections
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402
import cdp  # noqa: E402

DEADLINE_S = 60
GOAL_VS_BARE = 1.10
GOAL_VS_CHROMIUM_MEMORY = 0.65
CHROMIUM_FLAGS = [
    "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-default-browser-check",
    "--window-size=698,498",
]


def chromium_loaded(port, sessions, complete):
    """Polls the browser's tabs once; True when all five pages report readyState complete."""
    if len(sessions) < 5:
        try:
            targets = cdp.page_targets(port)
        except OSError:
            return False
        for target in targets:
            if target["id"] not in sessions and "webSocketDebuggerUrl" in target:
                try:
                    sessions[target["id"]] = cdp.Session(target["webSocketDebuggerUrl"])
                except OSError:
                    pass
    for target_id, session in sessions.items():
        if target_id in complete:
            continue
        try:
            state = session.evaluate("document.readyState + ' ' + location.href")
        except (OSError, ValueError):
            continue
        if state and state.startswith("complete ") and any(
                state.endswith(t) for t in benchlib.PAGE_TARGETS):
            complete.add(target_id)
    return len(complete) >= 5


def run_once(kind, build, xvfb, site, settle, cdp_port, devtools=True):
    urls = benchlib.page_urls(build.port)
    profile = None
    if kind == "portal":
        command = [build.timing]
    elif kind == "bare":
        command = [build.bare] + urls
    else:
        profile = tempfile.mkdtemp(prefix="quorin-bench-chromium-")
        command = ["chromium"] + CHROMIUM_FLAGS + [f"--user-data-dir={profile}"]
        if devtools:
            command.append(f"--remote-debugging-port={cdp_port}")
        command += urls
    result = {}
    start = time.monotonic()
    program = benchlib.start_process(command, env=xvfb.env)
    marks = benchlib.MilestoneReader(program.stderr)
    sessions, complete = {}, set()
    try:
        deadline = start + DEADLINE_S
        loaded_at = None
        while time.monotonic() < deadline and program.poll() is None:
            if kind == "chromium" and not devtools:
                # Without the DevTools port only the request log tells: a lower bound.
                if len(site.page_requests_since(start)) >= 5:
                    break
                time.sleep(0.05)
            elif kind == "chromium":
                if chromium_loaded(cdp_port, sessions, complete):
                    loaded_at = time.monotonic()
                    break
                time.sleep(0.05)
            else:
                wanted = ("pages-loaded", "count-set") if kind == "portal" else ("pages-loaded",)
                if marks.has(*wanted):
                    loaded_at = marks.get("pages-loaded")
                    break
                time.sleep(0.01)
        result["cpu"] = benchlib.tree_cpu_ms(program.pid)
        for session in sessions.values():
            session.close()
        if loaded_at is None and (kind != "chromium" or devtools):
            print(f"  {kind}: the pages did not all load within {DEADLINE_S} s "
                  f"(exit {program.poll()}; {marks.other[-3:]})", file=sys.stderr)
        time.sleep(settle)
        result["pss"], result["anon"], result["processes"] = benchlib.tree_memory(program.pid)
        result["loaded"] = benchlib.ms(loaded_at - start) if loaded_at else None
        requests = site.page_requests_since(start)
        result["fifth"] = benchlib.ms(requests[4] - start) if len(requests) >= 5 else None
        mapped = xvfb.first_map(start)
        result["mapped_x"] = benchlib.ms(mapped - start) if mapped else None
        own = marks.get("window-mapped")
        result["mapped_own"] = benchlib.ms(own - start) if own else None
        count = marks.get("count-set")
        result["count"] = benchlib.ms(count - start) if count else None
        result["failed_pages"] = [d for d in marks.details.get("page-loaded", []) if d.startswith("failed")]
    finally:
        benchlib.end_tree(program)
        if profile:
            shutil.rmtree(profile, ignore_errors=True)
    return result


def ratio(a, b):
    return f"{a / b:.2f}x" if a is not None and b else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=benchlib.default_build_folder(), help="build folder")
    parser.add_argument("--runs", type=int, default=5, help="runs per program (default 5)")
    parser.add_argument("--programs", default="portal,bare,chromium", help="which to run, in order")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds from loaded to the PSS reading")
    parser.add_argument("--no-devtools", action="store_true",
                        help="run Chromium without the DevTools port: no 'loaded' figure for it, "
                             "PSS read SETTLE s after its fifth page request")
    parser.add_argument("--cdp-port", type=int, default=0,
                        help="Chromium's DevTools port (default: the bench port + 7)")
    args = parser.parse_args()
    programs = [p for p in args.programs.split(",") if p]
    for program in programs:
        if program not in ("portal", "bare", "chromium"):
            parser.error(f"unknown program {program}")
    if "chromium" in programs and not shutil.which("chromium"):
        print("compare.py: chromium is not installed (apt-get install chromium); leaving it out",
              file=sys.stderr)
        programs.remove("chromium")

    build = benchlib.Build(args.build)
    cdp_port = args.cdp_port or build.port + 7
    xvfb = benchlib.Xvfb()
    site = benchlib.Site(build.site, build.port)
    results = collections.defaultdict(list)
    try:
        print(f"site stand-in on 127.0.0.1:{build.port}, Xvfb {xvfb.display} (software GL), "
              f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; {args.runs} runs each, "
              f"interleaved; PSS read {args.settle:g} s after loading")
        for run in range(args.runs):
            for kind in programs:
                result = run_once(kind, build, xvfb, site, args.settle, cdp_port, not args.no_devtools)
                results[kind].append(result)
                print(f"  {kind} run {run + 1}: mapped {benchlib.fmt_ms(result['mapped_x'])}, loaded "
                      f"{benchlib.fmt_ms(result['loaded'])}, CPU {benchlib.fmt_ms(result['cpu'])}, PSS {result['pss'] / 1024:.0f} MiB in "
                      f"{len(result['processes'])} processes, anon PSS {result['anon'] / 1024:.0f} MiB"
                      + (f", failed pages {result['failed_pages']}" if result["failed_pages"] else ""),
                      file=sys.stderr)
                time.sleep(1)
    finally:
        site.stop()
        xvfb.close()

    names = {"portal": "portal (quorin-tv-timing)", "bare": "bare program", "chromium": "Chromium"}
    print()
    print(f"Milliseconds from process start and MiB of PSS: median (min-max) of {args.runs} runs")
    rows = []
    for kind in programs:
        runs = results[kind]
        rows.append([
            names[kind],
            benchlib.median_cell([r["mapped_x"] for r in runs]),
            benchlib.median_cell([r["mapped_own"] for r in runs]),
            benchlib.median_cell([r["fifth"] for r in runs]),
            benchlib.median_cell([r["loaded"] for r in runs]),
            benchlib.median_cell([r["count"] for r in runs]),
            benchlib.median_cell([r["cpu"] for r in runs]),
            benchlib.median_cell([r["pss"] / 1024 for r in runs]),
            benchlib.median_cell([r["anon"] / 1024 for r in runs]),
            f"{statistics.median(len(r['processes']) for r in runs):.0f}",
        ])
    benchlib.print_table(["program", "mapped (X)", "mapped (own)", "5th request", "loaded", "count",
                          "CPU ms", "PSS MiB", "anon PSS MiB", "processes"], rows)

    def med(kind, key):
        return benchlib.median([r[key] for r in results[kind]]) if kind in results else None

    print()
    if "portal" in results and "bare" in results:
        for key, label in (("mapped_x", "window mapped"), ("loaded", "pages loaded"), ("cpu", "CPU time"),
                           ("pss", "PSS"), ("anon", "anon PSS")):
            value = med("portal", key)
            base = med("bare", key)
            met = value is not None and base and value / base <= GOAL_VS_BARE
            print(f"portal / bare, {label}: {ratio(value, base)} (goal <= {GOAL_VS_BARE:.2f}x: "
                  f"{'met' if met else 'MISSED'})")
    if "portal" in results and "chromium" in results:
        for key, label in (("pss", "PSS"), ("anon", "anon PSS")):
            value, base = med("portal", key), med("chromium", key)
            met = value is not None and base and value / base <= GOAL_VS_CHROMIUM_MEMORY
            print(f"portal / Chromium, {label}: {ratio(value, base)} (goal <= {GOAL_VS_CHROMIUM_MEMORY:.2f}x: "
                  f"{'met' if met else 'MISSED'})")
        for key, label in (("mapped_x", "window mapped"), ("loaded", "pages loaded")):
            print(f"portal / Chromium, {label}: {ratio(med('portal', key), med('chromium', key))} (no goal)")

    print()
    print("PSS / anon PSS by process, MiB, last run:")
    for kind in programs:
        by_kind = collections.defaultdict(list)
        for _, name, pss, anon in results[kind][-1]["processes"]:
            by_kind[name].append((pss / 1024, anon / 1024))
        parts = [f"{name} {sum(p for p, _ in v):.1f} / {sum(u for _, u in v):.1f}"
                 + (f" ({len(v)}x)" if len(v) > 1 else "")
                 for name, v in sorted(by_kind.items(), key=lambda item: -sum(p for p, _ in item[1]))]
        print(f"  {names[kind]}: " + "; ".join(parts))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except benchlib.BenchError as error:
        print(f"compare.py: {error}", file=sys.stderr)
        sys.exit(1)
