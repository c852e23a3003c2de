"""Drives the web build in Debian's Chromium, headless, with WebGL on SwiftShader, over a page served from
127.0.0.1 (tools/serve_web.py), through Selenium and the DevTools protocol."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import serve_web  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402


class Page:
    """One browser with a profile of its own (its IndexedDB lives as long as this object), on the web build."""

    def __init__(self, web_dir, width=640, height=1136, ratio=1.0, mobile=False, extra=None, flags=()):
        self.profile = tempfile.mkdtemp(prefix="plumtarn-web-")
        self.server = serve_web.start(web_dir, 0, extra)
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                    "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height + 200),
                    "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling",
                    "--disable-renderer-backgrounding"] + list(flags):
            options.add_argument(arg)
        # Chromium's sandbox cannot start as root; a user's run keeps it.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        if mobile:
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.ratio = ratio
        self.console = []

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def open(self, query=""):
        self.driver.get(self.base + "index.html" + query)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def state(self):
        return self.js("return window.plumtarnState ? window.plumtarnState() : null")

    def wait(self, what, predicate, timeout=40):
        """Polls the page's state until predicate(state) holds; returns that state."""
        end = time.time() + timeout
        state = None
        while time.time() < end:
            state = self.state()
            if state and predicate(state):
                return state
            time.sleep(0.1)
        self.dump()
        raise AssertionError("timed out waiting for %s; last state: %s" % (what, brief(state)))

    def logs(self):
        self.console += [e["level"] + " " + e["message"] for e in self.driver.get_log("browser")]
        return self.console

    def dump(self):
        for line in self.logs():
            print("console:", line[:400])

    # Design points (y up) as page coordinates (CSS pixels, y down).
    def to_page(self, state, x, y):
        sx, sy, ox, oy, height = state["view"]
        return ((x * sx + ox) / self.ratio, (height - (y * sy + oy)) / self.ratio)

    def tap(self, state, x, y):
        px, py = self.to_page(state, x, y)
        self.mouse("mousePressed", px, py)
        self.mouse("mouseReleased", px, py)

    def mouse(self, kind, x, y):
        self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1,
                                              "buttons": 1 if kind != "mouseReleased" else 0})

    def touch(self, kind, points):
        """points: [(id, x, y)] in page coordinates, the fingers down after the event."""
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, x, y in points]})

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            shutil.rmtree(self.profile, ignore_errors=True)


def brief(state):
    if not state:
        return state
    return {k: v for k, v in state.items() if k not in ("birds", "progress")}
