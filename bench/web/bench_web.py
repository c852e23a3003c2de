#!/usr/bin/python3
"""The web build in headless Chromium (SwiftShader WebGL), measured: bytes of a first load (compressed, as the
server sends them), load to the first drawn frame and to the title, and frame times while the greedy bot plays
level 5 at 640 x 1136. Usage: bench_web.py [BUILD-WEB] [--loads N]   (make web first)

Times of a load are the page's own (performance.now(), from the start of the navigation), each load in a fresh
browser profile (an empty cache, no kept progress); the figures are medians over the loads. Frame times are:
  - frame to frame: the time between the animation frames the page drew, what a player sees;
  - whole frame: the frame's callback and then gl.finish(), which waits until SwiftShader has drawn it (the
    benchmark's own wrapping of the page's animation frames; the game never waits for the GPU);
  - work: the frame callback's own time on the page's thread, as the host measures it."""
import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from web_page import Page  # noqa: E402

# Before the page's scripts: every animation frame of the page is wrapped to note when it came, how long it took
# (with gl.finish() when window.benchFinish is set), and when the page first drew a frame and first showed the
# title.
WRAP_FRAMES = """
window.bench = {ticks: [], whole: [], firstFrame: null, title: null};
window.benchFinish = %s;
(function () {
  var raf = window.requestAnimationFrame.bind(window), gl = null;
  window.requestAnimationFrame = function (callback) {
    return raf(function (now) {
      var started = performance.now();
      callback(now);
      if (window.benchFinish) {
        gl = gl || (window.Module && Module.canvas && Module.canvas.getContext('webgl'));
        if (gl) gl.finish();
      }
      var b = window.bench, ended = performance.now();
      b.ticks.push(now);
      b.whole.push(ended - started);
      if (window.Module && Module.calledRun && (b.firstFrame === null || b.title === null)) {
        var s = window.plumtarnState();
        if (s && s.frames > 0 && b.firstFrame === null) b.firstFrame = ended;
        if (s && s.title && b.title === null) b.title = ended;
      }
    });
  };
})();
"""


def new_page(finish=False):
    """A browser of its own (a fresh profile: an empty cache, no kept progress), already running as a player's
    is when they open the game's address: it has drawn with WebGL, so its GPU process is up (starting that takes
    a fresh browser some 0.3 s, which no page load of a running browser pays)."""
    page = Page(web)
    page.driver.get("about:blank")
    page.js("document.createElement('canvas').getContext('webgl').clear(0)")
    page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": WRAP_FRAMES % ("true" if finish else "false")})
    return page


def first_load(network=None):
    page = new_page()
    try:
        if network:
            page.cdp("Network.enable")
            page.cdp("Network.emulateNetworkConditions", network)
        page.open()
        end = time.time() + 60
        while time.time() < end and page.js("return window.bench.title") is None:
            time.sleep(0.05)
        bench = page.js("return {firstFrame: window.bench.firstFrame, title: window.bench.title}")
        nav = page.js("return performance.getEntriesByType('navigation')[0].transferSize")
        res = page.js("return performance.getEntriesByType('resource').map(e => [e.name, e.transferSize])")
        files = {os.path.basename(n): s for n, s in res}
        return {"bytes": nav + sum(files.values()), "files": files, "first_frame_s": bench["firstFrame"] / 1000,
                "title_s": bench["title"] / 1000}
    finally:
        page.close()


def play_level_five(finish):
    """The frame-to-frame intervals and whole-frame times (ms) of one game, and the host's work per frame."""
    page = new_page(finish)
    try:
        page.open("?bot=greedy&level=5&seed=1")
        # From the first frame of play on (the rules card and countdown are frames too, the loading is not).
        end = time.time() + 60
        while time.time() < end and (page.state() or {}).get("card") not in ("countdown", "playing"):
            time.sleep(0.1)
        page.js("window.bench.ticks = []; window.bench.whole = []; Module._web_host_frame_times();")
        end = time.time() + 120
        while time.time() < end and page.js("return window.plumtarnReport") is None:
            time.sleep(0.5)
        bench = page.js("return window.bench")
        work = json.loads(page.js("return Module.UTF8ToString(Module._web_host_frame_times())"))
        report = page.js("return window.plumtarnReport")
        ticks = bench["ticks"]
        return [b - a for a, b in zip(ticks, ticks[1:])], bench["whole"], work, report
    finally:
        page.close()


def med_p95(values):
    values = sorted(values)
    return statistics.median(values), values[int(0.95 * (len(values) - 1))]


parser = argparse.ArgumentParser()
parser.add_argument("web", nargs="?", default="build-web")
parser.add_argument("--loads", type=int, default=7)
args = parser.parse_args()
web = os.path.abspath(args.web)

# A phone on a good mobile network: 9 Mbit/s down, 1.5 up, 40 ms there and back (Chromium's throttling).
PHONE_NETWORK = {"offline": False, "latency": 40, "downloadThroughput": 9e6 / 8, "uploadThroughput": 1.5e6 / 8}


def report_loads(what, loads):
    print("%s: load to the first frame median %.2f s; to the title median %.2f s (%d loads; title %s)" % (
        what, statistics.median(x["first_frame_s"] for x in loads), statistics.median(x["title_s"] for x in loads),
        len(loads), " ".join("%.2f" % x["title_s"] for x in loads)))


loads = [first_load() for _ in range(args.loads)]
last = loads[-1]
print("first load: %d bytes transferred (%s)" % (last["bytes"], ", ".join("%s %d" % kv for kv in last["files"].items())))
report_loads("from 127.0.0.1", loads)
report_loads("over a phone network", [first_load(PHONE_NETWORK) for _ in range(max(1, args.loads // 3))])

intervals, _, work, report = play_level_five(finish=False)
_, whole, _, finished = play_level_five(finish=True)
print("level 5, greedy bot, 640x1136 (result %s, %s):" % (report and report["result"], finished and finished["result"]))
print("  frame to frame: %d frames, median %.2f ms, p95 %.2f ms" % ((len(intervals),) + med_p95(intervals)))
print("  whole frame with gl.finish(): median %.2f ms, p95 %.2f ms" % med_p95(whole))
print("  work per frame (the callback): median %.2f ms, p95 %.2f ms" % med_p95(work))
