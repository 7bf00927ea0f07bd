#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Resilience benchmark: how quickly the portal answers its user while the site hangs, and how
quickly it is whole again once a site that was down at start comes up.

Runs the timing copy of the portal (bench/quorin-tv-timing) on a private Xvfb against the site
stand-in on the build's bench port.

  close      the site accepts connections and never answers. At 0.1, 0.5, 1, 2 and 3 s after
             the main window maps, a click on its close button (xdotool); the figure is the
             time from the click to the exit confirmation window being mapped on the X server.
             Goal: at most 200 ms at every point.
  comeback   nothing listens at start; the stand-in starts 10 s after the portal. The figures
             are from the site's first answer to all five pages loaded, to both lines set to the
             site's texts, and to the count shown. Without NetworkManager (as on this machine
             and in CI) no reachability signal comes, so the goal is the retry delay: the
             delays run 2, 4, 8 s ... from each failure, so at most the delay in force when the
             site came back.

Usage: /usr/bin/python3 bench/resilience.py [--build DIR] [--runs N] [--cases close,comeback]
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

CLOSE_AFTER_S = [0.1, 0.5, 1.0, 2.0, 3.0]
GOAL_CLOSE_MS = 200
SITE_UP_AFTER_S = 10.0
DEADLINE_S = 60
CONFIRM_SIZE = (339, 204)


def close_once(build, xvfb, offset):
    site = benchlib.Site(build.site, build.port, fault="hang")
    try:
        program = benchlib.start_process([build.timing], env=xvfb.env)
        marks = benchlib.MilestoneReader(program.stderr)
        if not benchlib.wait_for(lambda: marks.has("window-mapped"), time.monotonic() + DEADLINE_S):
            raise benchlib.BenchError(f"no window: {marks.other[-5:]}")
        mapped = marks.get("window-mapped")
        windows = []
        benchlib.wait_for(lambda: windows.extend(benchlib.visible_windows(
            xvfb.env, program.pid, f"^{build.product['QUORIN_PRODUCT_TITLE']}$")) or windows,
            time.monotonic() + 10)
        if not windows:
            raise benchlib.BenchError("the main window is not visible to xdotool")
        benchlib.xdotool(xvfb.env, "mousemove", "--window", windows[0],
                         *build.product["PLACE_MAIN_CLOSE"].split())
        delay = mapped + offset - time.monotonic()
        late = delay < 0
        if not late:
            time.sleep(delay)
        clicked = time.monotonic()
        xdotool(xvfb.env, "click", "1")
        shown = None
        deadline = clicked + DEADLINE_S
        while shown is None and time.monotonic() < deadline:
            shown = xvfb.first_map(clicked, min_width=CONFIRM_SIZE[0] - 1, min_height=CONFIRM_SIZE[1] - 1)
            time.sleep(0.005)
        benchlib.end_tree(program)
        return {
            "offset": offset,
            "clicked-at": (clicked - mapped) * 1000.0,
            "latency": None if shown is None else (shown - clicked) * 1000.0,
            "late": late,
        }
    finally:
        site.stop()


def comeback_once(build, xvfb):
    if benchlib.port_answers(build.port):
        raise benchlib.BenchError(f"port {build.port} answers; the site must be down at start")
    start = time.monotonic()
    program = benchlib.start_process([build.timing], env=xvfb.env)
    marks = benchlib.MilestoneReader(program.stderr)
    site = None
    try:
        time.sleep(max(0.0, start + SITE_UP_AFTER_S - time.monotonic()))
        site = benchlib.Site(build.site, build.port)
        up = time.monotonic()

        def first_ok(event, empty_is_fine=False):
            for when, detail in marks.occurrences(event):
                if when >= up and (detail.strip() or empty_is_fine):
                    return when
            return None

        def pages_ok():
            seen = {}
            for when, url in marks.occurrences("page-ok"):
                if when >= up:
                    seen.setdefault(url, when)
            return max(seen.values()) if len(seen) == 5 else None

        def complete():
            count = [(w, d) for w, d in marks.occurrences("count-set") if w >= up and not d.startswith("0")]
            return pages_ok() and first_ok("notice-set") and first_ok("title-set") and count

        benchlib.wait_for(complete, up + DEADLINE_S)
        with site._lock:
            answered = site.requests[0][0] if site.requests else None
        counts = [w for w, d in marks.occurrences("count-set") if w >= up and not d.startswith("0")]
        since = answered or up
        result = {
            "first-request": None if answered is None else (answered - start) * 1000.0,
            "pages": benchlib.ms(pages_ok() - since) if pages_ok() else None,
            "lines": benchlib.ms(max(first_ok("notice-set"), first_ok("title-set")) - since)
            if first_ok("notice-set") and first_ok("title-set") else None,
            "count": benchlib.ms(counts[0] - since) if counts else None,
        }
        return result
    finally:
        benchlib.end_tree(program)
        if site:
            site.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=benchlib.default_build_folder(), help="build folder")
    parser.add_argument("--runs", type=int, default=3, help="runs per point (default 3)")
    parser.add_argument("--cases", default="close,comeback", help="comma-separated: close, comeback")
    args = parser.parse_args()
    cases = [c for c in args.cases.split(",") if c]
    build = benchlib.Build(args.build)
    xvfb = benchlib.Xvfb()
    fmt = benchlib.fmt_ms
    try:
        print(f"quorin-tv-timing, site stand-in on 127.0.0.1:{build.port}, Xvfb {xvfb.display}, "
              f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; {args.runs} runs per point")
        if "close" in cases:
            rows = []
            worst = 0.0
            for offset in CLOSE_AFTER_S:
                runs = []
                for run in range(args.runs):
                    result = close_once(build, xvfb, offset)
                    runs.append(result)
                    print(f"  close at {offset} s run {run + 1}: clicked {fmt(result['clicked-at'])} after "
                          f"the map, confirmation {fmt(result['latency'])} later"
                          + (" (click late)" if result["late"] else ""), file=sys.stderr)
                    worst = max(worst, result["latency"] if result["latency"] is not None else float("inf"))
                    time.sleep(0.5)
                rows.append([f"{offset} s", benchlib.median_cell([r["latency"] for r in runs])])
            print()
            print("Hung site: click on close, N s after the window maps, to the exit confirmation "
                  "mapped; median (min-max)")
            benchlib.print_table(["click at", "to the confirmation"], rows)
            verdict = "met" if worst <= GOAL_CLOSE_MS else "MISSED"
            print(f"Goal: at most {GOAL_CLOSE_MS} ms at every point: slowest {worst:.0f} ms, {verdict}")
        if "comeback" in cases:
            runs = []
            for run in range(args.runs):
                result = comeback_once(build, xvfb)
                runs.append(result)
                print(f"  comeback run {run + 1}: first request {fmt(result['first-request'])} after start; "
                      f"pages {fmt(result['pages'])}, lines {fmt(result['lines'])}, count "
                      f"{fmt(result['count'])} after it", file=sys.stderr)
                time.sleep(1)
            print()
            print(f"Site down at start, up {SITE_UP_AFTER_S:.0f} s later (no reachability signal): from the "
                  "site's first request; median (min-max)")
            benchlib.print_table(
                ["site's first request after start", "all five pages loaded", "both lines set", "count shown"],
                [[benchlib.median_cell([r["first-request"] for r in runs]),
                  benchlib.median_cell([r["pages"] for r in runs]),
                  benchlib.median_cell([r["lines"] for r in runs]),
                  benchlib.median_cell([r["count"] for r in runs])]])
    finally:
        xvfb.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except benchlib.BenchError as error:
        print(f"resilience: {error}", file=sys.stderr)
        sys.exit(1)
