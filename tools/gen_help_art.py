#!/usr/bin/python3
"""Draws the pictures of the help and feedback shown during play, as loose pictures in resources/Data:

  Help_Hand.png        the hand that draws a chain on the first level; its fingertip is at (24, 4)
  Help_Panel.png       the nine-slice box behind a caption
  Button_Help.png      the rules card's button that shows the help again
  Bird_Bar_Limit.png   the post at the end of the bird gauge: the level's limit

They are not packed into the main sheet, so the sheet stays as gen_art.py draws it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA, INK, WHITE, Canvas, mix, save_png  # noqa: E402
from gen_art import round_button  # noqa: E402

SKIN = (255, 224, 189)
CUFF = (96, 150, 230)


def hand():
    """A pointing hand seen from the back, index finger up and a little to the left."""
    w, h = 80, 96
    c = Canvas(w, h)
    shadow = (40, 30, 50, 70)
    # the shadow falls down and right, as the buttons' do
    c.rrect((20, 10, 36, 60), 8, shadow)
    c.rrect((20, 40, 72, 88), 16, shadow)
    # index finger, from the fingertip at (24, 4) down into the palm
    c.rrect((16, 2, 32, 56), 8, SKIN, INK, 2.5)
    # the other three fingers folded over the palm, and the thumb along its left side
    c.rrect((16, 36, 70, 84), 15, SKIN, INK, 2.5)
    for k, x in enumerate((34, 46, 58)):
        c.rrect((x - 1, 34 + k, x + 12, 56 + k), 6, SKIN, INK, 2)
    c.rrect((8, 50, 26, 76), 9, SKIN, INK, 2.5)
    # the index finger again over the palm's outline, and a nail near its tip
    c.rrect((17.5, 3.5, 30.5, 50), 6.5, SKIN)
    c.rrect((19.5, 5, 28.5, 14), 4, mix(SKIN, WHITE, 0.55))
    # a cuff
    c.rrect((22, 82, 66, 95), 5, CUFF, mix(CUFF, INK, 0.5), 2)
    return c.done()


def panel(size=64, r=20):
    """A dark, slightly see-through box with a light rim: captions read over birds and sky alike."""
    c = Canvas(size, size)
    c.rrect((2, 4, size - 2, size - 1), r, (20, 12, 30, 80))
    c.rrect((3, 2, size - 3, size - 4), r, (38, 28, 62, 225), (255, 255, 255, 200), 2)
    return c.done()


def icon_help(c, x, y, s, col, dark):
    c.text((x, y + s * 0.02), "?", s * 0.5, col, dark, s * 0.03)


def limit_post():
    """A red post with a white rim that stands up over the end of the gauge."""
    w, h = 16, 36
    c = Canvas(w, h)
    c.rrect((3, 3, w - 3, h - 2), 4, (40, 30, 50, 90))
    c.rrect((3, 1, w - 3, h - 4), 4, (236, 70, 70), WHITE, 2)
    c.rrect((5.5, 3, 8, h - 7), 1.5, (255, 255, 255, 110))
    return c.done()


def main():
    pictures = {
        "Help_Hand.png": hand(),
        "Help_Panel.png": panel(),
        "Button_Help.png": round_button(72, (156, 110, 220), icon_help),
        "Bird_Bar_Limit.png": limit_post(),
    }
    for name, im in pictures.items():
        save_png(im, os.path.join(DATA, name))
    print("help pictures: %s" % ", ".join(sorted(pictures)))


if __name__ == "__main__":
    main()
