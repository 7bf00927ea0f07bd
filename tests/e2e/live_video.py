#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The live page's video in a running portal, asked over the web engine's DevTools port
(QTWEBENGINE_REMOTE_DEBUGGING):
  live_video.py PORT state        prints decoded=N paused=true|false mark=VALUE, for eval
  live_video.py PORT mark VALUE   keeps VALUE in the live document (read back by state: the
                                  same document is still there)
Exits 1 with a reason when there is no live page or no video."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import cdp  # noqa: E402

STATE = ("(() => { const v = document.querySelector('video'); if (!v) return null;"
         " return {decoded: v.getVideoPlaybackQuality().totalVideoFrames, paused: v.paused,"
         " mark: String(window.e2eMark || 'none')}; })()")


def main():
    port, command = int(sys.argv[1]), sys.argv[2]
    try:
        live = [t for t in cdp.page_targets(port) if t.get("url", "").endswith("/LIve.Asp")]
    except OSError as error:
        sys.exit(f"the engine's DevTools port does not answer: {error}")
    if not live:
        sys.exit("no live page among the engine's pages")
    session = cdp.Session(live[0]["webSocketDebuggerUrl"])
    try:
        if command == "mark":
            session.evaluate(f"window.e2eMark = {sys.argv[3]!r}")
            return
        state = session.evaluate(STATE)
        if state is None:
            sys.exit("the live page has no video")
        print(f"decoded={state['decoded']} paused={str(state['paused']).lower()} mark={state['mark']}")
    finally:
        session.close()


if __name__ == "__main__":
    main()
