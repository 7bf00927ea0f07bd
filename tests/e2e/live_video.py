#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The live page's video in a running portal, asked over the web engine's DevTools port
(QTWEBENGINE_REMOTE_DEBUGGING):
  live_video.py PORT state        prints decoded=N paused=true|false mark=VALUE, for eval
  live_video.py PORT mark VALUE   keeps VALUE in the live document (read back by state: the
                                  same document is still there)
  live_video.py PORT rates SECONDS  prints presented=N decoded=N, for eval: the video's frames
                                  presented (requestVideoFrameCallback) and decoded, each a
                                  second over SECONDS
Exits 1 with a reason when there is no live page or no video."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import cdp  # noqa: E402

STATE = ("(() => { const v = document.querySelector('video'); if (!v) return null;"
         " return {decoded: v.getVideoPlaybackQuality().totalVideoFrames, paused: v.paused,"
         " mark: String(window.e2eMark || 'none')}; })()")

# Over `seconds`, between the first and the last frame the video presents then: a promise the
# evaluation waits for.
RATES = ("((seconds) => new Promise((done) => {"
         " const v = document.querySelector('video'); if (!v) { done(null); return; }"
         " let first = null, last = null, running = true;"
         " const seen = (now, meta) => {"
         "  last = [now, meta.presentedFrames, v.getVideoPlaybackQuality().totalVideoFrames];"
         "  if (first === null) first = last;"
         "  if (running) v.requestVideoFrameCallback(seen); };"
         " v.requestVideoFrameCallback(seen);"
         " setTimeout(() => { running = false;"
         "  if (!last || last === first) { done(null); return; }"
         "  const took = (last[0] - first[0]) / 1000;"
         "  done({presented: (last[1] - first[1]) / took, decoded: (last[2] - first[2]) / took});"
         " }, seconds * 1000); }))")


def main():
    port, command = int(sys.argv[1]), sys.argv[2]
    try:
        live = [t for t in cdp.page_targets(port) if t.get("url", "").endswith("/LIve.Asp")]
    except OSError as error:
        sys.exit(f"the engine's DevTools port does not answer: {error}")
    if not live:
        sys.exit("no live page among the engine's pages")
    session = cdp.Session(live[0]["webSocketDebuggerUrl"], timeout=60)
    try:
        if command == "mark":
            session.evaluate(f"window.e2eMark = {sys.argv[3]!r}")
            return
        if command == "rates":
            rates = session.evaluate(f"{RATES}({float(sys.argv[3])})", await_promise=True)
            if rates is None:
                sys.exit("the live page has no video, or it presented no frames")
            print(" ".join(f"{key}={rates[key]:.1f}" for key in ("presented", "decoded")))
            return
        state = session.evaluate(STATE)
        if state is None:
            sys.exit("the live page has no video")
        print(f"decoded={state['decoded']} paused={str(state['paused']).lower()} mark={state['mark']}")
    finally:
        session.close()


if __name__ == "__main__":
    main()
