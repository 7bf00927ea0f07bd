#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Start-up benchmark: how long the portal takes, from process start, to show its window, set
both site lines (notice and title) and show the online count, when the site answers, when it
refuses connections (nothing listening), and when it accepts and never answers.

Runs the timing copy of the portal (bench/quorin-tv-timing: the program's own main with a host
that prints its milestones) on a private Xvfb against the site stand-in on the build's bench
port. Times are from just before the process is spawned to the milestone, in milliseconds:
  window mapped    the main window's first Expose (mapped and visible on the X server)
  window painted   its first paint
  both lines set   the later of the notice and the title line being set
  UI free          LoadWindow returned; the start-up reads run on a worker, so the window
                   answers input from the moment it is up
  count shown      the online count applied to its label (read by a worker thread)

Usage: /usr/bin/python3 bench/startup.py [--build DIR] [--runs N] [--cases answer,refuse,hang]
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

CASES = {
    "answer": "the site answers",
    "refuse": "nothing listening",
    "hang": "accepts, never answers",
}
GOAL_WINDOW_MS = 6000
DEADLINE_S = 40


def run_once(build, xvfb, case):
    site = None
    if case == "refuse":
        if benchlib.port_answers(build.port):
            raise benchlib.BenchError(f"port {build.port} answers; the refused case needs it free")
    else:
        site = benchlib.Site(build.site, build.port, fault="hang" if case == "hang" else None)
    try:
        start = time.monotonic()
        program = benchlib.start_process([build.timing], env=xvfb.env)
        marks = benchlib.MilestoneReader(program.stderr)
        done = benchlib.wait_for(
            lambda: marks.has("window-mapped", "window-painted", "notice-set", "title-set", "count-set")
            or program.poll() is not None,
            start + DEADLINE_S)
        benchlib.end_tree(program)
        if program.returncode not in (None, 0, -15, -9) and not marks.has("window-mapped"):
            print(f"  {case}: the program ended with {program.returncode}: {marks.other[-5:]}", file=sys.stderr)

        def since(event):
            when = marks.get(event)
            return None if when is None else (when - start) * 1000.0

        lines = None
        if marks.has("notice-set", "title-set"):
            lines = max(since("notice-set"), since("title-set"))
        result = {
            "mapped": since("window-mapped"),
            "painted": since("window-painted"),
            "lines": lines,
            "ui-free": since("ui-free"),
            "count": since("count-set"),
            "count-text": (marks.details.get("count-set") or [""])[0],
            "complete": done,
        }
        return result
    finally:
        if site:
            site.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=benchlib.default_build_folder(), help="build folder")
    parser.add_argument("--runs", type=int, default=5, help="runs per case (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="unreported runs first (default 1)")
    parser.add_argument("--cases", default=",".join(CASES), help="comma-separated: " + ", ".join(CASES))
    args = parser.parse_args()
    cases = [c for c in args.cases.split(",") if c]
    for case in cases:
        if case not in CASES:
            parser.error(f"unknown case {case}")

    build = benchlib.Build(args.build)
    xvfb = benchlib.Xvfb()
    try:
        print(f"quorin-tv-timing, site stand-in on 127.0.0.1:{build.port}, Xvfb {xvfb.display}, "
              f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; {args.runs} runs per case"
              + (f" after {args.warmup} warm-up run" if args.warmup else ""))
        for _ in range(args.warmup):
            run_once(build, xvfb, cases[0])
            time.sleep(1)
        results = {}
        for case in cases:
            results[case] = []
            for run in range(args.runs):
                result = run_once(build, xvfb, case)
                results[case].append(result)
                fmt = benchlib.fmt_ms
                print(f"  {case} run {run + 1}: mapped {fmt(result['mapped'])}, painted "
                      f"{fmt(result['painted'])}, lines {fmt(result['lines'])}, count "
                      f"{fmt(result['count'])} ({result['count-text']})"
                      + ("" if result["complete"] else " - INCOMPLETE"), file=sys.stderr)
                time.sleep(1)
    finally:
        xvfb.close()

    print()
    print("Milliseconds from process start: median (min-max) of", args.runs, "runs")
    rows = []
    for case in cases:
        runs = results[case]
        rows.append([
            f"{case} ({CASES[case]})",
            benchlib.median_cell([r["mapped"] for r in runs]),
            benchlib.median_cell([r["painted"] for r in runs]),
            benchlib.median_cell([r["lines"] for r in runs]),
            benchlib.median_cell([r["ui-free"] for r in runs]),
            benchlib.median_cell([r["count"] for r in runs]),
            runs[0]["count-text"] or "-",
        ])
    benchlib.print_table(
        ["site", "window mapped", "window painted", "both lines set", "UI free", "count shown", "count text"],
        rows)
    print()
    worst = max((r["mapped"] or float("inf")) for runs in results.values() for r in runs)
    verdict = "met" if worst <= GOAL_WINDOW_MS else "MISSED"
    print(f"Goal: the window within {GOAL_WINDOW_MS} ms in every case: slowest run {worst:.0f} ms, {verdict}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except benchlib.BenchError as error:
        print(f"startup.py: {error}", file=sys.stderr)
        sys.exit(1)
