#!/usr/bin/python3
"""The web build's pictures in docs/, as phones show them: Debian's Chromium headless with touch and the phone's
pixel density, the canvas captured in the phone's own pixels and stored at half size.

    web_screenshots.py [BUILD-WEB] [DOCS]   (make web first)

docs/web-phone-412x915.png   the title, 412 x 915 points at 2.625 pixels a point (a 1080 x 2400 phone)
docs/web-phone-390x844.png   a level in play, 390 x 844 points at 3 (a 1170 x 2532 phone)
docs/web-phone-landscape.png the same level on the first phone held sideways (the game keeps its portrait shape)
"""
import base64
import io
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_page import Page  # noqa: E402
from PIL import Image  # noqa: E402

PHONES = [
    ("web-phone-412x915.png", 412, 915, 2.625, "title"),
    ("web-phone-390x844.png", 390, 844, 3.0, "play"),
    ("web-phone-landscape.png", 915, 412, 2.625, "play"),
]


def picture(page):
    shot = page.cdp("Page.captureScreenshot", {"format": "png"})
    image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
    return image.resize((image.width // 2, image.height // 2), Image.LANCZOS)


def main():
    web = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    docs = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "docs")
    for name, width, height, ratio, what in PHONES:
        page = Page(web, width=width, height=height, ratio=ratio, mobile=True)
        try:
            if what == "title":
                page.open()
                # The logo has dropped in and the menu has slid in.
                page.wait("the title", lambda s: s["title"] and s["frames"] > 450, timeout=60)
            else:
                page.open("?level=3&seed=5")
                s = page.wait("the rules card", lambda s: s["card"] == "rules" and s["play"][2])
                x, y = page.to_page(s, s["play"][0], s["play"][1])
                page.touch("touchStart", [(1, x, y)])
                page.touch("touchEnd", [])
                page.wait("play", lambda s: s["card"] == "playing", timeout=20)
                time.sleep(4)  # the first birds have landed
            picture(page).save(os.path.join(docs, name), optimize=True)
            print("docs/" + name)
        finally:
            page.close()


if __name__ == "__main__":
    main()
