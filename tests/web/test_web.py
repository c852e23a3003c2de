#!/usr/bin/python3
"""The game in a real browser (Debian's Chromium, headless, WebGL on SwiftShader). One case per run:

    test_web.py --web BUILD-WEB --game BUILD/plumtarn --source SRC CASE

Cases: title, play_starts_level_one, touch_chain_scores, bot_report_and_kept_progress, seeded_picture,
tilt_moves_the_pile, game_keeps_the_clocks_time, hidden_page_pauses."""
import argparse
import base64
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_page import Page  # noqa: E402

ARGS = None
# The title's play button, in design points (640 wide, y up).
TITLE_PLAY = (320, 150)


def desktop(*flags, cwd=None):
    """Runs the desktop game headless with a data folder of its own; returns its report."""
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "report.json")
        subprocess.run([ARGS.game, "--headless", "--data-dir", os.path.join(tmp, "data"), "--report", report] +
                       list(flags), check=True, cwd=cwd or tmp, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        with open(report) as f:
            return json.load(f)


def wait_title(page):
    # The splash, then the logo drops in and the menu slides in: about seven seconds.
    return page.wait("the title", lambda s: s["title"] and s["frames"] > 450, timeout=60)


def start_level(page, query):
    page.open(query)
    s = page.wait("the rules card", lambda s: s["card"] == "rules" and s["play"][2])
    page.tap(s, s["play"][0], s["play"][1])
    return page.wait("play", lambda s: s["card"] == "playing", timeout=20)


def settled(page, seconds=4):
    time.sleep(seconds)
    return page.state()


def find_chain(state, length=3):
    """A chain of `length` birds of one colour, each touching the one before (centres within 2.2 radii)."""
    birds = [b for b in state["birds"] if not b[4]]
    reach = 2.2 * state["birdRadius"]

    def extend(path):
        if len(path) == length:
            return path
        last = path[-1]
        for b in birds:
            if b[3] == last[3] and b not in path and math.hypot(b[1] - last[1], b[2] - last[2]) < reach:
                found = extend(path + [b])
                if found:
                    return found
        return None

    for b in sorted(birds, key=lambda b: b[2]):
        found = extend([b])
        if found:
            return found
    return None


# --- the cases ----------------------------------------------------------------------------------------------------

def case_title(page):
    page.open()
    s = wait_title(page)
    assert s["card"] == "none" and not s["levelList"], s
    # Something is drawn: the canvas is not one colour.
    shot = page.driver.get_screenshot_as_png()
    from PIL import Image
    picture = Image.open(io.BytesIO(shot)).convert("RGB")
    assert len(picture.getcolors(1 << 20) or [1] * 1000) > 100, "the page looks empty"
    assert page.js("return document.title") == "Plumtarn"


def case_play_starts_level_one(page):
    page.open()
    s = wait_title(page)
    page.tap(s, *TITLE_PLAY)
    s = page.wait("the rules card of level 1", lambda s: s["card"] == "rules" and s["play"][2])
    assert s["level"] == 1, s
    page.tap(s, s["play"][0], s["play"][1])
    page.wait("the countdown or play", lambda s: s["card"] in ("countdown", "playing"), timeout=10)


def case_touch_chain_scores(page):
    # A phone: 360 x 640 points at two pixels a point, with touch.
    s = start_level(page, "?level=1&seed=11")
    s = settled(page)
    chain = find_chain(s)
    assert chain, "no chain of three on the board"
    points = [page.to_page(s, b[1], b[2]) for b in chain]
    page.touch("touchStart", [(1, *points[0])])
    # A second finger comes down and lifts again while the first draws: the chain goes on.
    page.touch("touchStart", [(1, *points[0]), (2, 30, 30)])
    for p in points[1:]:
        mid = ((p[0] + points[0][0]) / 2, (p[1] + points[0][1]) / 2)
        page.touch("touchMove", [(1, *mid), (2, 30, 30)])
        page.touch("touchMove", [(1, *p), (2, 30, 30)])
        time.sleep(0.05)
    page.touch("touchEnd", [(1, *points[-1])])
    page.touch("touchEnd", [])
    s = page.wait("the burst", lambda s: s["report"]["chains"] >= 1, timeout=10)
    assert s["report"]["score"] > 0 and s["report"]["longest_chain"] >= 3, s["report"]


def case_bot_report_and_kept_progress(page):
    want = desktop("--level", "2", "--seed", "3", "--bot", "greedy")
    assert want["result"] == "won", want
    page.open("?bot=greedy&level=2&seed=3&steady=1")
    assert page.js("return window.plumtarnReport") is None
    end = time.time() + 90
    while time.time() < end and page.js("return window.plumtarnReport") is None:
        time.sleep(0.25)
    got = page.js("return window.plumtarnReport")
    assert got == want, "web %s\ndesktop %s" % (got, want)
    # The win reached IndexedDB, and nothing failed on the way.
    page.js("return 0")
    end = time.time() + 10
    while time.time() < end and page.js("return Module.webHost.persisted") < 1:
        time.sleep(0.1)
    assert page.js("return Module.webHost.persistFailures") == 0
    assert page.js("return Module.webHost.persisted") >= 1
    # The title's play opens the level list once the first level is won too: the bot wins it on the same profile.
    page.open("?bot=greedy&level=1&seed=3&steady=1")
    end = time.time() + 90
    while time.time() < end and page.js("return window.plumtarnReport") is None:
        time.sleep(0.25)
    assert page.js("return window.plumtarnReport.result") == "won"
    # After a reload the progress is back, and the level list shows level 2 won with its score.
    page.open()
    s = wait_title(page)
    assert s["progress"][1] == [1, want["score"]], s["progress"][:3]
    page.tap(s, *TITLE_PLAY)
    page.wait("the level list", lambda s: s["levelList"], timeout=10)
    # A second tab of the game says so and does not start.
    page.driver.switch_to.new_window("tab")
    page.open()
    end = time.time() + 15
    note = ""
    while time.time() < end and "another tab" not in note:
        note = page.js("return document.getElementById('note').textContent")
        time.sleep(0.2)
    assert "another tab" in note, note
    assert page.js("return Module.calledRun ? 1 : 0") == 0


def case_seeded_picture(page):
    from PIL import Image, ImageChops, ImageStat
    script = os.path.join(ARGS.source, "docs", "scripts", "chain.txt")
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "docs"))
        desktop("--script", script, cwd=tmp)
        want = Image.open(os.path.join(tmp, "docs", "chain.png")).convert("RGB")
    page.open("?script=/extra/chain.txt")
    end = time.time() + 60
    while time.time() < end and not page.js("return Module.webHost && Module.webHost.screenshots['docs/chain.png']"):
        time.sleep(0.25)
    url = page.js("return Module.webHost.screenshots['docs/chain.png']")
    assert url, "no picture of frame 314"
    got = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")
    assert got.size == want.size, (got.size, want.size)
    diff = ImageStat.Stat(ImageChops.difference(got, want)).mean
    print("mean difference per channel:", ["%.2f" % d for d in diff])
    assert max(diff) < 4.0, diff


def case_tilt_moves_the_pile(page):
    start_level(page, "?level=1&seed=11")
    before = settled(page)
    # The right edge held down: devicemotion readings (m/s²) of a phone tilted by 40 degrees.
    page.js("""
        window.tiltTimer = setInterval(function () {
            window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
                accelerationIncludingGravity: {x: -6.3, y: 0, z: 7.5}, interval: 16}));
        }, 16);""")
    time.sleep(3)
    page.js("clearInterval(window.tiltTimer)")
    after = page.state()
    was = {b[0]: b[1] for b in before["birds"] if not b[4]}
    moved = [b[1] - was[b[0]] for b in after["birds"] if b[0] in was]
    print("the pile moved %.1f points to the right on average" % (sum(moved) / len(moved)))
    assert sum(moved) / len(moved) > 15, moved


def case_game_keeps_the_clocks_time(page):
    # Animation frames as fast as the browser can draw (a thousand a second here), as on a screen far faster than
    # 60 Hz: the game still plays in real time, not one step per frame.
    start_level(page, "?level=1&seed=11")
    time.sleep(1)
    before, started = page.state()["report"]["time_played"], time.time()
    time.sleep(3)
    played, took = page.state()["report"]["time_played"] - before, time.time() - started
    print("%.2f s played in %.2f s" % (played, took))
    assert 0.7 * took < played < 1.2 * took, (played, took)


def case_hidden_page_pauses(page):
    start_level(page, "?level=1&seed=11")
    time.sleep(1)
    page.js("""
        Object.defineProperty(document, 'hidden', {value: true, configurable: true});
        Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));""")
    s = page.wait("the pause", lambda s: s["paused"] or s["card"] == "paused", timeout=5)
    played = s["report"]["time_played"]
    time.sleep(1.5)
    s = page.state()
    assert s["report"]["time_played"] == played, (played, s["report"]["time_played"])
    page.js("""
        Object.defineProperty(document, 'hidden', {value: false, configurable: true});
        Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));""")
    # Back in front, the game waits on its pause menu for the player.
    s = page.wait("the pause menu", lambda s: s["card"] == "paused", timeout=5)


CASES = {
    "title": (case_title, {}),
    "play_starts_level_one": (case_play_starts_level_one, {}),
    "touch_chain_scores": (case_touch_chain_scores, {"width": 360, "height": 640, "ratio": 2.0, "mobile": True}),
    "bot_report_and_kept_progress": (case_bot_report_and_kept_progress, {}),
    "seeded_picture": (case_seeded_picture, {"width": 360, "height": 639}),
    "tilt_moves_the_pile": (case_tilt_moves_the_pile, {}),
    "game_keeps_the_clocks_time": (case_game_keeps_the_clocks_time, {"flags": ["--disable-frame-rate-limit"]}),
    "hidden_page_pauses": (case_hidden_page_pauses, {}),
}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    ARGS = parser.parse_args()
    ARGS.game = os.path.abspath(ARGS.game)
    ARGS.source = os.path.abspath(ARGS.source)
    ARGS.web = os.path.abspath(ARGS.web)
    run, shape = CASES[ARGS.case]
    page = Page(ARGS.web, extra=os.path.join(ARGS.source, "docs", "scripts"), **shape)
    try:
        run(page)
    except Exception:
        page.dump()
        raise
    finally:
        page.close()
    print("web %s: passed" % ARGS.case)


if __name__ == "__main__":
    main()
