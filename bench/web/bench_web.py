#!/usr/bin/python3
"""The web build in headless Chromium (SwiftShader WebGL), measured: bytes of a first load (compressed, as the
server sends them), load to the first frame and to the title, and the page's own time per frame while the greedy
bot plays level 5 at 640 x 1136. Usage: bench_web.py [BUILD-WEB]   (make web first)"""
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from web_page import Page  # noqa: E402

web = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")


def first_load():
    page = Page(web)
    try:
        page.open()
        start = time.time()
        first = None
        while True:
            s = page.state()
            if s and first is None and s["frames"] > 0:
                first = time.time() - start
            if s and s["title"]:
                break
            time.sleep(0.02)
        title = time.time() - start
        frames = page.state()["frames"]
        nav = page.js("return performance.getEntriesByType('navigation')[0].transferSize")
        res = page.js("return performance.getEntriesByType('resource').map(e => [e.name, e.transferSize])")
        total = nav + sum(size for _, size in res)
        return {"bytes": total, "files": {os.path.basename(n): s for n, s in res}, "first_frame_s": first,
                "title_s": title, "title_frame": frames}
    finally:
        page.close()


def play_level_five():
    page = Page(web)
    try:
        page.open("?bot=greedy&level=5&seed=1")
        end = time.time() + 120
        while time.time() < end and page.js("return window.plumtarnReport") is None:
            time.sleep(0.5)
        times = json.loads(page.js("return Module.UTF8ToString(Module._web_host_frame_times())"))
        report = page.js("return window.plumtarnReport")
        return times, report
    finally:
        page.close()


load = first_load()
times, report = play_level_five()
times.sort()
print("first load: %d bytes transferred (%s)" % (load["bytes"], ", ".join("%s %d" % kv for kv in load["files"].items())))
print("load to the first frame: %.2f s; to the title: %.2f s (%d frames, the splash included)" %
      (load["first_frame_s"], load["title_s"], load["title_frame"]))
print("level 5, greedy bot, 640x1136: %d frames, work per frame median %.2f ms, p95 %.2f ms (result %s)" %
      (len(times), statistics.median(times), times[int(0.95 * (len(times) - 1))], report and report["result"]))
