#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Playback benchmark: what live video costs in the portal (the timing copy, five views), in the
bare program (one frameless window, five web views, nothing else) and in Chromium's app mode
(one page, --disable-gpu), all playing the stand-in's live channel on one private Xvfb. The
portal in its mini player ('mini': Ctrl+Shift+M pressed on its title strip once the channel
plays, as a person would) is measured beside Chromium's app mode in a window of the mini
player's size ('chromium-mini', 384 x 216).

Two ways of putting the page on the screen are measured as programs of their own
(bench/view_paths.cpp, started as the portal starts the engine): 'path-widget' (QWebEngineView,
the portal's way), 'path-quick' (a Qt Quick WebEngineView in an embedded QQuickView) and
'path-paced' (QWebEngineView taking the engine's frames at most every 33 ms while nobody uses it),
'path-portal-view' (the portal's own PortalWebView, unpaced) and 'path-pacer' (the same with the
portal's frame pacer).

The channel is the stand-in's own test card and tone, made again at the sizes asked for
(make_channel.sh; 720p25 at 2.5 Mbit/s and 1080p50 at 6 Mbit/s by default) and served by the
stand-in with --channel; every program plays it through the live page's own player.

Each run: the program is started, its live page found over the DevTools protocol (the Qt
programs: QTWEBENGINE_REMOTE_DEBUGGING; Chromium: --remote-debugging-port) and its video told
to play as if the user had clicked (a no-op where it already plays: the portal starts it by
itself; the others keep the browser's rule that sound needs a gesture). After WARMUP seconds
from the start, for MEASURE seconds:
  CPU s/s        user + system CPU time of the whole process tree over the window, per second
  decoded fps    getVideoPlaybackQuality().totalVideoFrames gained over the window, per second
  dropped        droppedVideoFrames gained over the window
  presented fps  requestVideoFrameCallback's presentedFrames gained over the window, per second:
                 the video's frames that reached the screen
  spread         the intervals between those presentations over the window: their median and
                 95th percentile in ms (even presentation: both near one frame of the video)
  window fps     how often the program's window changed over the window, per second: the X
                 server's damage reports on it (bench/window_frames.py), one for each frame the
                 program put on the screen
  PSS            /proc/PID/smaps_rollup summed over the tree, at the start of the window and
                 at its end; anon PSS is its anonymous part (see compare.py)
The programs run in turn, interleaved (portal, bare, Chromium, portal, ...), RUNS times each
per size; medians (min-max). The CPU of every thread of the last run is printed by process
kind and thread name.

--soak MINUTES runs the portal and Chromium (and 'before', if asked) at the same time on the
first size and reads the PSS of each tree every EVERY minutes (and the frames decoded, to show
they still play).

--player hlsjs plays the channel with hls.js instead of the stand-in's own player: a pinned
release from the npm registry (fetched once into the build folder and checked against the
integrity the registry publishes for it), on a live page of its own, from the stand-in's live
playlist (/live/live.m3u8?window=LIVE_WINDOW). Its configuration is --hls-config (JSON; by
default hls.js's own, which keeps every segment it has played in the media buffers).

Usage: /usr/bin/python3 bench/playback.py [--build DIR] [--sizes 720p25,1080p50] [--runs N]
       [--programs portal,bare,chromium,mini,chromium-mini] [--soak MINUTES [--every MINUTES]]
       [--before PATH --programs portal,before,...] [--portal-env NAME=VALUE]
"""

import argparse
import base64
import collections
import hashlib
import io
import json
import tarfile
import urllib.request
import os
import signal
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402
import cdp  # noqa: E402

# name: (picture, frames a second, kbit/s)
SIZES = {
    "360p25": ("640x360", 25, 500),
    "720p25": ("1280x720", 25, 2500),
    "1080p50": ("1920x1080", 50, 6000),
}
GOAL_CPU_VS_CHROMIUM = 1.00
CHROMIUM_FLAGS = [
    "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-default-browser-check",
]
# The window of each Chromium: the portal's size, and the mini player's first size.
CHROMIUM_WINDOWS = {"chromium": "698,498", "chromium-mini": "384,216"}
NAMES = {"portal": "portal (quorin-tv-timing)", "before": "portal before (--before)", "bare": "bare program",
         "chromium": "Chromium app mode", "mini": "portal, mini player",
         "chromium-mini": "Chromium app mode, 384x216",
         "path-widget": "QWebEngineView in a window", "path-quick": "Qt Quick view in a window container",
         "path-paced": "QWebEngineView, frames taken every 33 ms",
         "path-portal-view": "PortalWebView, unpaced", "path-pacer": "PortalWebView with its frame pacer"}
MINI_PLAYER_KEY = "ctrl+shift+m"
PLAY = ("(function () { var v = document.querySelector('video'); if (!v) return 'no video';"
        " return v.play().then(function () { return 'playing'; },"
        " function (e) { return String(e); }); })()")
# The page's video tells each frame it presents (requestVideoFrameCallback): how many so far and
# when, the times of the window's presentations kept from PRESENTED_RESET on.
PRESENTED_SETUP = ("(function () { var v = document.querySelector('video');"
                   " if (!v || !v.requestVideoFrameCallback) return false;"
                   " var r = window.quorinPresented = {frames: 0, times: []};"
                   " function seen(now, meta) { r.frames = meta.presentedFrames; r.times.push(now);"
                   " if (r.times.length > 20000) r.times.shift(); v.requestVideoFrameCallback(seen); }"
                   " v.requestVideoFrameCallback(seen); return true; })()")
PRESENTED_RESET = "(function () { var r = window.quorinPresented; if (!r) return null; r.times = []; return r.frames; })()"
PRESENTED = "(function () { var r = window.quorinPresented; return r ? {frames: r.frames, times: r.times} : null; })()"
QUALITY = ("(function () { var v = document.querySelector('video'); if (!v) return null;"
           " var q = v.getVideoPlaybackQuality(); var b = v.buffered;"
           " return {decoded: q.totalVideoFrames, dropped: q.droppedVideoFrames,"
           " time: v.currentTime, paused: v.paused, size: v.videoWidth + 'x' + v.videoHeight,"
           " ahead: b.length ? b.end(b.length - 1) - v.currentTime : 0,"
           " kept: b.length ? v.currentTime - b.start(0) : 0,"
           " errors: (window.hlsErrors || []).slice(-3)}; })()")
# hls.js as the benchmark plays it: the release and the integrity the npm registry publishes.
HLSJS_VERSION = "1.5.20"
HLSJS_INTEGRITY = "sha512-uu0VXUK52JhihhnN/MVVo1lvqNNuhoxkonqgO3IpjvQiGpJBdIXMGkofjQb/j9zvV7a1SW8U9g1FslWx/1HOiQ=="
HLSJS_PAGE = """<!doctype html><meta charset="utf-8"><title>直播频道 - hls.js</title>
<body style="margin:0;background:#000">
<video autoplay playsinline style="width:440px;height:248px"></video>
<script>%(script)s</script>
<script>
var hls = new Hls(%(config)s);
hls.on(Hls.Events.ERROR, function (event, data) {
    window.hlsErrors = (window.hlsErrors || []).concat([data.details + (data.fatal ? ' (fatal)' : '')]);
});
hls.loadSource('/live/live.m3u8?window=%(window)d');
hls.attachMedia(document.querySelector('video'));
</script>
"""


def hlsjs_page(build, config, window):
    """The live page played by hls.js, written into the build folder; hls.js fetched once."""
    folder = os.path.join(build.folder, "bench", f"hls.js-{HLSJS_VERSION}")
    script = os.path.join(folder, "hls.min.js")
    if not os.path.exists(script):
        url = f"https://registry.npmjs.org/hls.js/-/hls.js-{HLSJS_VERSION}.tgz"
        print(f"fetching {url} ...", file=sys.stderr)
        with urllib.request.urlopen(url, timeout=60) as answer:
            tarball = answer.read()
        digest = "sha512-" + base64.b64encode(hashlib.sha512(tarball).digest()).decode()
        if digest != HLSJS_INTEGRITY:
            raise benchlib.BenchError(f"hls.js {HLSJS_VERSION} from the registry is not what it publishes ({digest})")
        with tarfile.open(fileobj=io.BytesIO(tarball)) as archive:
            source = archive.extractfile("package/dist/hls.min.js").read()
        os.makedirs(folder, exist_ok=True)
        with open(script, "wb") as out:
            out.write(source)
    with open(script, encoding="utf-8") as source:
        text = source.read().replace("</script", "<\\/script")
    page = os.path.join(folder, "live.htm")
    with open(page, "w", encoding="utf-8") as out:
        out.write(HLSJS_PAGE % {"script": text, "config": json.dumps(config), "window": window})
    return page


def make_channel(build, name):
    """The channel folder for a size, made once per build folder."""
    size, rate, kbps = SIZES[name]
    folder = os.path.join(build.folder, "bench", "channels", name)
    if not os.path.exists(os.path.join(folder, "channel.m3u8")):
        print(f"making the {name} channel with ffmpeg ...", file=sys.stderr)
        script = os.path.join(benchlib.ROOT, "tools", "site", "channel", "make_channel.sh")
        subprocess.run(["nice", "sh", script, "ffmpeg", folder, size, str(rate), str(kbps)], check=True)
    return folder


class Player:
    """One program playing the live page: its process, its DevTools session on that page."""

    def __init__(self, kind, build, xvfb, cdp_port, options):
        self.kind = kind
        self.temp = tempfile.mkdtemp(prefix=f"quorin-bench-{kind}-")
        env = dict(xvfb.env)
        live = benchlib.page_urls(build.port)[0]
        if kind in CHROMIUM_WINDOWS:
            command = ["chromium"] + CHROMIUM_FLAGS + [
                f"--window-size={CHROMIUM_WINDOWS[kind]}", f"--user-data-dir={self.temp}",
                f"--remote-debugging-port={cdp_port}", f"--app={live}"]
        else:
            # Each its own home and runtime folder: the portal lets one instance run per user.
            runtime = os.path.join(self.temp, "runtime")
            os.makedirs(runtime, mode=0o700)
            env.update(HOME=self.temp, XDG_RUNTIME_DIR=runtime,
                       QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{cdp_port}")
            if kind in ("portal", "mini"):
                command = [options.portal or build.timing]
                env.update(options.portal_env)
            elif kind == "before":
                command = [options.before]
            elif kind.startswith("path-"):
                command = [build.program("bench/quorin-view-paths"), "--path", kind[len("path-"):]] + \
                    benchlib.page_urls(build.port)
            else:
                command = [build.bare] + benchlib.page_urls(build.port)
        self.start = time.monotonic()
        self.process = benchlib.start_process(command, env=env)
        self.marks = benchlib.MilestoneReader(self.process.stderr)  # also drains stderr
        self.session = None
        self.play_answer = None
        deadline = self.start + 40
        while self.session is None and time.monotonic() < deadline and self.process.poll() is None:
            try:
                for target in cdp.page_targets(cdp_port):
                    if target.get("url", "").endswith("/LIve.Asp") and "webSocketDebuggerUrl" in target:
                        self.session = cdp.Session(target["webSocketDebuggerUrl"], timeout=10)
                        break
            except (OSError, ValueError):
                pass
            time.sleep(0.1)
        if self.session is None:
            self.stop()
            raise benchlib.BenchError(f"{kind}: no live page over DevTools within 40 s "
                                      f"({self.marks.other[-3:]})")
        while time.monotonic() < deadline:
            self.play_answer = self.session.evaluate(PLAY, user_gesture=True, await_promise=True)
            if self.play_answer == "playing":
                break
            time.sleep(0.2)
        self.presenting = self.session.evaluate(PRESENTED_SETUP)
        if kind == "mini":
            self.enter_mini_player(build, env, deadline)

    def enter_mini_player(self, build, env, deadline):
        """A click on the portal's title strip and Ctrl+Shift+M; waits for the small window."""
        title = f"^{build.product['QUORIN_PRODUCT_TITLE']}$"
        main = []
        benchlib.wait_for(lambda: main.extend(benchlib.visible_windows(env, self.process.pid, title)) or main,
                          deadline)
        if not main:
            self.stop()
            raise benchlib.BenchError("mini: no portal window")
        place = dict(line.split("=", 1) for line in benchlib.xdotool(env, "getwindowgeometry", "--shell", main[0]))
        benchlib.xdotool(env, "mousemove", "--sync", str(int(place["X"]) + 440), str(int(place["Y"]) + 10),
                         "click", "1")
        time.sleep(0.5)
        benchlib.xdotool(env, "key", MINI_PLAYER_KEY)
        # The small window bears the product's name and 小窗播放; the portal hides.
        if not benchlib.wait_for(lambda: not benchlib.visible_windows(env, self.process.pid, title)
                                 and benchlib.visible_windows(env, self.process.pid, "."), time.monotonic() + 10):
            self.stop()
            raise benchlib.BenchError("mini: Ctrl+Shift+M brought no mini player within 10 s")

    def quality(self):
        try:
            return self.session.evaluate(QUALITY)
        except (OSError, ValueError):
            return None

    def presented(self, reset=False):
        try:
            return self.session.evaluate(PRESENTED_RESET if reset else PRESENTED)
        except (OSError, ValueError):
            return None

    def stop(self):
        if self.session:
            self.session.close()
        benchlib.end_tree(self.process)
        shutil.rmtree(self.temp, ignore_errors=True)


def processes_cpu_ms(pid):
    """{pid: (kind, CPU ms so far)} for the tree."""
    clock = os.sysconf("SC_CLK_TCK")
    result = {}
    for member in benchlib.process_tree(pid):
        fields = benchlib.stat_fields(member)
        if fields:
            result[member] = (benchlib.process_kind(member), (int(fields[11]) + int(fields[12])) * 1000.0 / clock)
    return result


def start_perf(pid, folder, kind):
    """perf record of every process of the tree, call graphs, for the measured window."""
    os.makedirs(folder, exist_ok=True)
    pids = ",".join(str(p) for p in benchlib.process_tree(pid))
    output = os.path.join(folder, f"perf-{kind}.data")
    return subprocess.Popen(["perf", "record", "-q", "-F", "499", "-g", "-o", output, "-p", pids],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_window_frames(player, xvfb, seconds):
    """Counts the changes of the program's visible window for `seconds` (bench/window_frames.py)."""
    windows = benchlib.visible_windows(xvfb.env, player.process.pid, ".")
    if not windows:
        return None
    return subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                          "window_frames.py"), windows[0], str(seconds)],
                            env=xvfb.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def read_window_frames(counter):
    if counter is None:
        return None
    try:
        out, _ = counter.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        counter.kill()
        return None
    return float(out.split("=", 1)[1]) if out.startswith("window_frames=") else None


def measure(kind, build, xvfb, cdp_port, warmup, window, options):
    player = Player(kind, build, xvfb, cdp_port, options)
    try:
        time.sleep(max(0.0, player.start + warmup - time.monotonic()))
        pss0, anon0, _ = benchlib.tree_memory(player.process.pid)
        quality0 = player.quality()
        presented0 = player.presented(reset=True)
        threads0 = benchlib.tree_threads_cpu_ms(player.process.pid)
        processes0 = processes_cpu_ms(player.process.pid)
        perf = start_perf(player.process.pid, options.perf, kind) if options.perf else None
        frames = start_window_frames(player, xvfb, window)
        cpu0, t0 = benchlib.tree_cpu_ms(player.process.pid), time.monotonic()
        time.sleep(window)
        cpu1, t1 = benchlib.tree_cpu_ms(player.process.pid), time.monotonic()
        window_fps = read_window_frames(frames)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait(30)
        threads1 = benchlib.tree_threads_cpu_ms(player.process.pid)
        processes1 = processes_cpu_ms(player.process.pid)
        quality1 = player.quality()
        presented1 = player.presented()
        pss1, anon1, processes = benchlib.tree_memory(player.process.pid)
    finally:
        player.stop()
    seconds = t1 - t0
    result = {"cpu": (cpu1 - cpu0) / 1000.0 / seconds, "pss0": pss0 / 1024, "pss": pss1 / 1024,
              "anon": anon1 / 1024, "processes": len(processes), "play": player.play_answer,
              "fps": None, "dropped": None, "size": None, "advance": None,
              "presented": None, "spread50": None, "spread95": None, "window_fps": window_fps,
              "processes_cpu": sorted(((kind, (ms - processes0.get(pid, (kind, 0.0))[1]) / 1000.0 / seconds)
                                       for pid, (kind, ms) in processes1.items()), key=lambda item: -item[1]),
              "threads": {key: (threads1[key] - threads0.get(key, 0.0)) / 1000.0 / seconds
                          for key in threads1}}
    if quality0 and quality1:
        result["fps"] = (quality1["decoded"] - quality0["decoded"]) / seconds
        result["dropped"] = quality1["dropped"] - quality0["dropped"]
        result["advance"] = quality1["time"] - quality0["time"]
        result["size"] = quality1["size"]
    if presented0 is not None and presented1:
        result["presented"] = (presented1["frames"] - presented0) / seconds
        times = presented1["times"]
        gaps = sorted(b - a for a, b in zip(times, times[1:]))
        if gaps:
            result["spread50"] = gaps[len(gaps) // 2]
            result["spread95"] = gaps[min(len(gaps) - 1, int(len(gaps) * 0.95))]
    return result


def report(size, programs, results, runs):
    print()
    print(f"{size}: medians (min-max) of {runs} runs; load average {os.getloadavg()[0]:.2f} at the end")
    rows = []
    for kind in programs:
        runs_of = results[kind]
        rows.append([NAMES[kind]] + [
            benchlib.median_cell([r[key] for r in runs_of], digits=digits)
            for key, digits in (("cpu", 3), ("fps", 1), ("presented", 1), ("window_fps", 1), ("spread50", 1),
                                ("spread95", 1), ("dropped", 0), ("pss0", 0), ("pss", 0), ("anon", 0))
        ] + [f"{statistics.median(r['processes'] for r in runs_of):.0f}"])
    benchlib.print_table(["program", "CPU s/s", "decoded fps", "presented fps", "window fps", "interval ms p50",
                          "interval ms p95", "dropped", "PSS MiB at start", "PSS MiB at end",
                          "anon PSS MiB", "processes"], rows)
    if "portal" in results and "chromium" in results:
        portal = benchlib.median([r["cpu"] for r in results["portal"]])
        chromium = benchlib.median([r["cpu"] for r in results["chromium"]])
        if portal is not None and chromium:
            met = portal / chromium <= GOAL_CPU_VS_CHROMIUM
            print(f"portal / Chromium, CPU: {portal / chromium:.2f}x (goal <= {GOAL_CPU_VS_CHROMIUM:.2f}x: "
                  f"{'met' if met else 'MISSED'})")
        dropped = [sum(r["dropped"] or 0 for r in results[k]) for k in ("portal", "chromium")]
        print(f"dropped frames over all runs: portal {dropped[0]}, Chromium {dropped[1]}")
    for kind, against in (("mini", "chromium-mini"), ("mini", "portal"), ("path-widget", "chromium"),
                          ("path-quick", "chromium"), ("path-quick", "path-widget"), ("portal", "path-widget"),
                          ("path-paced", "chromium"), ("path-paced", "path-widget"),
                          ("path-portal-view", "path-widget"), ("path-pacer", "path-portal-view"),
                          ("path-pacer", "chromium"), ("portal", "path-pacer")):
        if kind in results and against in results:
            mine = benchlib.median([r["cpu"] for r in results[kind]])
            theirs = benchlib.median([r["cpu"] for r in results[against]])
            if mine is not None and theirs:
                print(f"{NAMES[kind]} / {NAMES[against]}, CPU: {mine / theirs:.2f}x")
    if "portal" in results and "bare" in results:
        portal = benchlib.median([r["cpu"] for r in results["portal"]])
        bare = benchlib.median([r["cpu"] for r in results["bare"]])
        if portal is not None and bare:
            print(f"portal / bare, CPU: {portal / bare:.2f}x (no goal)")
    print()
    print("CPU s/s by process kind and thread, last run (threads of one name summed; the top ones):")
    for kind in programs:
        last = results[kind][-1]
        by_process = collections.defaultdict(float)
        for (process, _), value in last["threads"].items():
            by_process[process] += value
        print(f"  {NAMES[kind]} (video {last['size']}, play(): {last['play']}): "
              + "; ".join(f"{p} {v:.3f}" for p, v in sorted(by_process.items(), key=lambda i: -i[1]) if v >= 0.001))
        renderers = [v for k, v in last["processes_cpu"] if k.endswith("renderer")]
        print(f"    each renderer: " + ", ".join(f"{v:.3f}" for v in renderers))
        top = sorted(last["threads"].items(), key=lambda i: -i[1])[:14]
        print("    " + "; ".join(f"{p}/{t} {v:.3f}" for (p, t), v in top if v >= 0.001))


def slope(series, column):
    """Least-squares slope of series[i][column] against series[i][0] (per minute)."""
    xs = [r[0] for r in series]
    ys = [r[column] for r in series]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def soak(build, xvfb, args, cdp_port):
    """Portal and Chromium side by side for args.soak minutes; a PSS row every args.every."""
    kinds = [k for k in ("portal", "before", "chromium") if k in args.programs.split(",")]
    players = {}
    try:
        for offset, kind in enumerate(kinds):
            players[kind] = Player(kind, build, xvfb, cdp_port + offset, args)
        start = time.monotonic()
        print(f"soak: {', '.join(NAMES[k] for k in kinds)} at the same time, {args.soak:g} minutes, "
              f"a reading every {args.every:g} minutes; load average {os.getloadavg()[0]:.2f}")
        headers = ["minute", "load"]
        for kind in kinds:
            headers += [f"{kind} PSS", f"{kind} anon", f"{kind} frames", f"{kind} dropped",
                        f"{kind} s kept/ahead"]
        print("  ".join(headers), flush=True)
        readings = collections.defaultdict(list)
        marks = [args.soak_first] + [args.every * i for i in range(1, int(args.soak / args.every) + 1)]
        for minute in marks:
            time.sleep(max(0.0, start + minute * 60 - time.monotonic()))
            row = [f"{minute:g}", f"{os.getloadavg()[0]:.2f}"]
            for kind in kinds:
                player = players[kind]
                if player.process.poll() is not None:
                    row += ["gone"] * 5
                    continue
                pss, anon, _ = benchlib.tree_memory(player.process.pid)
                quality = player.quality() or {}
                readings[kind].append((minute, pss / 1024, anon / 1024))
                row += [f"{pss / 1024:.0f}", f"{anon / 1024:.0f}", str(quality.get("decoded", "-")),
                        str(quality.get("dropped", "-")),
                        f"{quality.get('kept', 0):.0f}/{quality.get('ahead', 0):.0f}"]
                if quality.get("errors"):
                    print(f"  {kind}: player errors {quality['errors']}", flush=True)
            print("  ".join(row), flush=True)
        print()
        for kind in kinds:
            series = readings[kind]
            if len(series) < 2:
                continue
            first = series[0]
            at5 = next((r for r in series if r[0] >= 5), None)
            last = series[-1]
            line = f"{NAMES[kind]}: PSS {first[1]:.0f} MiB at {first[0]:g} min"
            if at5:
                line += f", growth to 5 min {at5[1] - first[1]:+.0f} MiB (anon {at5[2] - first[2]:+.0f})"
                if last[0] > at5[0]:
                    hours = (last[0] - at5[0]) / 60
                    line += (f", from 5 to {last[0]:g} min {last[1] - at5[1]:+.0f} MiB = "
                             f"{(last[1] - at5[1]) / hours:+.0f} MiB per hour (anon {(last[2] - at5[2]) / hours:+.0f})")
            later = [r for r in series if r[0] >= 5]
            if len(later) >= 3:
                line += (f"; least-squares slope from 5 min: PSS {slope(later, 1) * 60:+.0f} MiB per hour, "
                         f"anon {slope(later, 2) * 60:+.0f}")
            print(line)
    finally:
        for player in players.values():
            player.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=benchlib.default_build_folder(), help="build folder")
    parser.add_argument("--sizes", default="720p25,1080p50", help=f"channel sizes, of {', '.join(SIZES)}")
    parser.add_argument("--runs", type=int, default=3, help="runs per program and size (default 3)")
    parser.add_argument("--programs", default="portal,bare,chromium", help="which to run, in order")
    parser.add_argument("--warmup", type=float, default=12.0, help="seconds from start to the window")
    parser.add_argument("--measure", type=float, default=20.0, help="seconds of the window")
    parser.add_argument("--soak", type=float, default=0, help="minutes of soak instead (portal and Chromium)")
    parser.add_argument("--every", type=float, default=5.0, help="minutes between soak readings")
    parser.add_argument("--soak-first", type=float, default=0.5, help="minute of the first soak reading")
    parser.add_argument("--portal", help="run this copy of quorin-tv-timing as the portal (default: the build's)")
    parser.add_argument("--before", help="another build of the portal (a copy of quorin-tv-timing) to "
                        "run beside it as the program 'before', to measure a change side by side")
    parser.add_argument("--portal-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the portal only (QTWEBENGINE_CHROMIUM_FLAGS=..., say)")
    parser.add_argument("--perf", metavar="FOLDER",
                        help="record the window with perf (perf-KIND.data in FOLDER; read with perf report -i)")
    parser.add_argument("--cdp-port", type=int, default=0, help="DevTools port (default: the bench port + 7)")
    parser.add_argument("--player", choices=("stand-in", "hlsjs"), default="stand-in",
                        help="the live page's player: the stand-in's own (default) or hls.js")
    parser.add_argument("--hls-config", default="{}", help="hls.js's configuration, JSON (with --player hlsjs)")
    parser.add_argument("--live-window", type=int, default=6,
                        help="segments in the live playlist hls.js reads (with --player hlsjs)")
    args = parser.parse_args()
    args.portal_env = dict(item.split("=", 1) for item in args.portal_env)
    programs = [p for p in args.programs.split(",") if p]
    if "before" in programs and not args.before:
        parser.error("the program 'before' needs --before PATH")
    for program in programs:
        if program not in NAMES:
            parser.error(f"unknown program {program}")
    sizes = [s for s in args.sizes.split(",") if s]
    for size in sizes:
        if size not in SIZES:
            parser.error(f"unknown size {size}")
    if "chromium" in programs and not shutil.which("chromium"):
        print("playback.py: chromium is not installed (bench/setup.sh); leaving it out", file=sys.stderr)
        programs.remove("chromium")

    build = benchlib.Build(args.build)
    cdp_port = args.cdp_port or build.port + 7
    channels = {size: make_channel(build, size) for size in sizes}
    pages = ()
    if args.player == "hlsjs":
        pages = (("/LIve.Asp", hlsjs_page(build, json.loads(args.hls_config), args.live_window)),)
        print(f"player: hls.js {HLSJS_VERSION}, configuration {args.hls_config}, live window "
              f"{args.live_window} segments", file=sys.stderr)
    xvfb = benchlib.Xvfb()
    try:
        if args.soak:
            site = benchlib.Site(build.site, build.port, channel=channels[sizes[0]], pages=pages)
            try:
                print(f"{sizes[0]} channel, site stand-in on 127.0.0.1:{build.port}, Xvfb {xvfb.display}, "
                      f"{os.cpu_count()} cores")
                soak(build, xvfb, args, cdp_port)
            finally:
                site.stop()
            return 0
        print(f"site stand-in on 127.0.0.1:{build.port}, Xvfb {xvfb.display} (software GL), "
              f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; {args.runs} runs each, interleaved; "
              f"{args.measure:g} s measured after {args.warmup:g} s from the start")
        for size in sizes:
            site = benchlib.Site(build.site, build.port, channel=channels[size], pages=pages)
            results = collections.defaultdict(list)
            try:
                for run in range(args.runs):
                    for kind in programs:
                        result = measure(kind, build, xvfb, cdp_port, args.warmup, args.measure, args)
                        results[kind].append(result)
                        print(f"  {size} {kind} run {run + 1}: CPU {result['cpu']:.3f} s/s, "
                              f"{result['fps'] or 0:.1f} fps decoded, {result['dropped']} dropped, video "
                              f"{result['size']} advanced {result['advance'] or 0:.1f} s, PSS {result['pss']:.0f} MiB, "
                              f"play(): {result['play']}, load {os.getloadavg()[0]:.2f}", file=sys.stderr)
                        time.sleep(1)
            finally:
                site.stop()
            report(size, programs, results, args.runs)
    finally:
        xvfb.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except benchlib.BenchError as error:
        print(f"playback.py: {error}", file=sys.stderr)
        sys.exit(1)
