#!/usr/bin/python3
"""Draws every Plumtarn picture and packs the main sprite sheet.

Outputs (resources/Data/): plumtarn.plist + plumtarn.png, and the pictures the game
loads as plain textures (Anim_Elect.png, Anim_flash.png, vr_slider_bg.png, vr_slider.png,
Stage_Type_0x.png). The desktop icons go to resources/icons/ (plumtarn-N.png, N x N pixels;
installed with the game, not packed into the archive). A contact sheet for review goes to
build-assets/.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA, INK, ROOT, WHITE, Canvas, mix, pack, save_png, star_points, write_plist  # noqa: E402
from PIL import Image, ImageDraw  # noqa: E402

# Bird colours, in frame-table order. The first three differ strongly in hue and in
# lightness because the early levels use only them.
BIRDS = [
    ("Bird_01.png", (232, 72, 72), "heart"),
    ("Bird_02.png", (66, 138, 232), "drop"),
    ("Bird_03.png", (250, 208, 56), "triangle"),
    ("Bird_04.png", (96, 190, 84), "leaf"),
    ("Bird_05.png", (156, 96, 210), "moon"),
    ("Bird_06.png", (250, 146, 46), "square"),
    ("bubble_6.png", (246, 128, 192), "ring"),
    ("bubble_7.png", (52, 196, 196), "stripes"),
    ("bubble_8.png", (150, 106, 72), "dots"),
]
CRESTS = ["tuft", "spikes", "curl", "sprout", "pom", "tuft", "curl", "spikes", "pom"]

BEAK = (255, 170, 40)


# ---------------------------------------------------------------- birds

def emblem(c, kind, cx, cy, s, col):
    """The belly marking that tells birds apart without colour."""
    if kind == "heart":
        c.ellipse((cx - s, cy - s * 0.8, cx, cy + s * 0.2), col)
        c.ellipse((cx, cy - s * 0.8, cx + s, cy + s * 0.2), col)
        c.poly([(cx - s * 0.97, cy - s * 0.15), (cx + s * 0.97, cy - s * 0.15), (cx, cy + s * 1.0)], col)
    elif kind == "drop":
        c.ellipse((cx - s * 0.72, cy - s * 0.25, cx + s * 0.72, cy + s * 1.0), col)
        c.poly([(cx - s * 0.62, cy + s * 0.1), (cx + s * 0.62, cy + s * 0.1), (cx, cy - s * 1.0)], col)
    elif kind == "triangle":
        c.poly([(cx, cy - s), (cx + s * 1.05, cy + s * 0.8), (cx - s * 1.05, cy + s * 0.8)], col)
    elif kind == "leaf":
        c.poly([(cx, cy - s * 1.05), (cx + s * 0.75, cy), (cx, cy + s * 1.05), (cx - s * 0.75, cy)], col)
    elif kind == "moon":
        m = c.mask()
        d = ImageDraw.Draw(m)
        d.ellipse(c.box(cx - s, cy - s, cx + s, cy + s), fill=255)
        d.ellipse(c.box(cx - s * 0.35, cy - s * 1.15, cx + s * 1.3, cy + s * 0.75), fill=0)
        c.fill_mask(m, col)
    elif kind == "square":
        c.rrect((cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8), s * 0.2, col)
    elif kind == "ring":
        m = c.mask()
        d = ImageDraw.Draw(m)
        d.ellipse(c.box(cx - s, cy - s, cx + s, cy + s), fill=255)
        d.ellipse(c.box(cx - s * 0.5, cy - s * 0.5, cx + s * 0.5, cy + s * 0.5), fill=0)
        c.fill_mask(m, col)
    elif kind == "stripes":
        for k in (-1, 0, 1):
            y = cy + k * s * 0.72
            c.rrect((cx - s * 1.05, y - s * 0.22, cx + s * 1.05, y + s * 0.22), s * 0.2, col)
    elif kind == "dots":
        r = s * 0.38
        for dx, dy in ((-0.62, 0.45), (0.62, 0.45), (0, -0.6)):
            c.ellipse((cx + dx * s - r, cy + dy * s - r, cx + dx * s + r, cy + dy * s + r), col)


def crest(c, kind, cx, top, col, out):
    if kind == "tuft":
        c.ellipse((cx - 9, top - 4, cx + 1, top + 14), col, out, 2)
        c.ellipse((cx - 1, top - 7, cx + 9, top + 12), col, out, 2)
    elif kind == "spikes":
        c.poly([(cx - 14, top + 10), (cx - 9, top - 4), (cx - 3, top + 8), (cx, top - 8), (cx + 3, top + 8),
                (cx + 9, top - 4), (cx + 14, top + 10)], col, out, 2)
    elif kind == "curl":
        c.arc((cx - 4, top - 8, cx + 12, top + 8), 150, 420, out, 5)
        c.arc((cx - 4, top - 8, cx + 12, top + 8), 150, 420, col, 2.5)
    elif kind == "sprout":
        c.line([(cx, top + 10), (cx, top - 1)], out, 4)
        c.ellipse((cx - 13, top - 6, cx + 1, top + 3), (120, 200, 90), out, 1.6)
        c.ellipse((cx - 1, top - 9, cx + 13, top), (120, 200, 90), out, 1.6)
    elif kind == "pom":
        c.ellipse((cx - 8, top - 6, cx + 8, top + 10), col, out, 2)


def bird_canvas(size, col, mark, crest_kind, blink=False, mood="happy", look=(0, 0)):
    """One round bird on a square canvas of `size`; designed on a 96 grid and scaled."""
    k = size / 96.0
    c = Canvas(size, size)
    S = lambda v: v * k  # noqa: E731
    dark = mix(col, INK, 0.55)
    light = mix(col, WHITE, 0.55)
    # wings peeking out behind the body
    wing = mix(col, INK, 0.2)
    c.ellipse((S(2), S(44), S(26), S(74)), wing, dark, S(2))
    c.ellipse((S(70), S(44), S(94), S(74)), wing, dark, S(2))
    # body with a soft outline and a gentle light from the top left
    body = c.ellipse((S(6), S(8), S(90), S(92)), col, dark, S(2.5))
    c.shade(body, (S(34), S(28)), S(70), 0.5, 0.22)
    crest(c, crest_kind, S(48), S(8), col, dark) if k == 1 else None
    if k != 1:
        # larger birds get a crest scaled by drawing on a 96 canvas and resizing
        pass
    # belly patch with the marking
    c.ellipse((S(24), S(52), S(72), S(90)), light)
    emblem(c, mark, S(48), S(72), S(10.5), mix(col, INK, 0.35))
    # cheeks
    c.ellipse((S(14), S(48), S(26), S(56)), (255, 150, 160, 150))
    c.ellipse((S(70), S(48), S(82), S(56)), (255, 150, 160, 150))
    # eyes
    ex = [S(34), S(62)]
    ey = S(38)
    if blink:
        for x in ex:
            c.arc((x - S(9), ey - S(6), x + S(9), ey + S(8)), 200, 340, INK, S(3.2))
    else:
        for x in ex:
            c.ellipse((x - S(10), ey - S(11), x + S(10), ey + S(11)), WHITE, INK, S(2))
            px, py = x + S(2 * look[0] + (1 if x < S(48) else -1)), ey + S(2 + 2 * look[1])
            c.ellipse((px - S(5.5), py - S(6.5), px + S(5.5), py + S(6.5)), INK)
            c.ellipse((px - S(3.5), py - S(5), px - S(0.5), py - S(2)), WHITE)
        if mood == "sad":
            for x, s in ((ex[0], 1), (ex[1], -1)):
                c.line([(x - S(9) * s, ey - S(12)), (x + S(7) * s, ey - S(17))], INK, S(2.6))
    # beak
    bm = BEAK
    c.poly([(S(41), S(50)), (S(55), S(50)), (S(48), S(60))], bm, mix(bm, INK, 0.5), S(1.6))
    if mood == "happy" and size > 96:
        c.arc((S(42), S(54), S(54), S(66)), 20, 160, mix(bm, INK, 0.5), S(1.8))
    return c


def bird(i, blink=False):
    name, col, mark = BIRDS[i]
    c = bird_canvas(96, col, mark, CRESTS[i], blink)
    return c.done()


def big_bird(i, size, mood="happy", blink=False, look=(0, 0), crest_on=True):
    """A bird bigger than the board's, drawn on the 96 design and then scaled up."""
    name, col, mark = BIRDS[i]
    c = bird_canvas(size, col, mark, CRESTS[i], blink, mood, look)
    im = c.done()
    if crest_on:
        cc = Canvas(96, 96)
        crest(cc, CRESTS[i], 48, 6, col, mix(col, INK, 0.55))
        cr = cc.done().resize((size, size), Image.LANCZOS)
        im = Image.alpha_composite(cr, im)
        # crest sits behind the head but its tips show above it
    return im


# ---------------------------------------------------------------- small pieces

def star_badge():
    # The star rides on a star bird's sprite, centred on it: draw it in the upper right
    # corner of a bird-sized frame so the bird's face and marking stay visible.
    c = Canvas(96, 96)
    pts = star_points(72, 24, 22, 10)
    c.poly(pts, (255, 220, 60), (190, 110, 20), 2.5)
    inner = star_points(70, 22, 13, 6)
    c.poly(inner, (255, 245, 170))
    return c.done()


def gold_star(size, outline=(190, 110, 20)):
    c = Canvas(size, size)
    h = size / 2.0
    c.poly(star_points(h, h * 1.04, h * 0.92, h * 0.42), (255, 214, 58), outline, size * 0.05)
    c.poly(star_points(h - size * 0.04, h * 0.98, h * 0.5, h * 0.23), (255, 244, 170))
    return c.done()


def round_button(size, col, icon, icon_col=WHITE):
    """Round glossy button; `icon` draws onto the canvas in button-local coordinates."""
    c = Canvas(size, size)
    dark = mix(col, INK, 0.5)
    # drop shadow
    c.ellipse((4, 8, size - 4, size - 1), (40, 30, 50, 90))
    body = c.ellipse((4, 3, size - 4, size - 6), col, dark, 3)
    c.shade(body, (size * 0.35, size * 0.25), size * 0.8, 0.55, 0.25)
    # glossy cap
    c.ellipse((size * 0.22, size * 0.1, size * 0.78, size * 0.36), (255, 255, 255, 70))
    icon(c, size / 2.0, size / 2.0 - 2, size, icon_col, dark)
    return c.done()


def pill_button(w, h, col, icon):
    c = Canvas(w, h)
    dark = mix(col, INK, 0.5)
    c.rrect((4, 8, w - 4, h - 1), (h - 10) / 2, (40, 30, 50, 90))
    body = c.rrect((4, 3, w - 4, h - 7), (h - 12) / 2, col, dark, 3)
    c.shade(body, (w * 0.3, h * 0.2), w * 0.8, 0.5, 0.25)
    c.rrect((w * 0.16, h * 0.12, w * 0.84, h * 0.34), h * 0.1, (255, 255, 255, 70))
    icon(c, w / 2.0, h / 2.0 - 2, h, WHITE, dark)
    return c.done()


def icon_play(c, x, y, s, col, dark):
    r = s * 0.24
    pts = [(x - r * 0.7, y - r), (x + r * 1.05, y), (x - r * 0.7, y + r)]
    c.poly(pts, col, dark, s * 0.025)


def icon_pause(c, x, y, s, col, dark):
    w, h = s * 0.1, s * 0.22
    for dx in (-s * 0.1, s * 0.1):
        c.rrect((x + dx - w / 2, y - h, x + dx + w / 2, y + h), w * 0.35, col, dark, s * 0.02)


def icon_restart(c, x, y, s, col, dark):
    r = s * 0.2
    c.arc((x - r, y - r, x + r, y + r), 320, 590, dark, s * 0.11)
    c.arc((x - r, y - r, x + r, y + r), 320, 590, col, s * 0.07)
    a = math.radians(320)
    hx, hy = x + r * math.cos(a), y + r * math.sin(a)
    t = s * 0.1
    c.poly([(hx - t * 1.1, hy - t * 0.6), (hx + t * 1.1, hy - t * 0.6), (hx, hy + t * 1.0)], col, dark, s * 0.015)


def icon_home(c, x, y, s, col, dark):
    r = s * 0.22
    c.poly([(x - r * 1.2, y - r * 0.05), (x, y - r * 1.15), (x + r * 1.2, y - r * 0.05)], col, dark, s * 0.02)
    c.rrect((x - r * 0.8, y - r * 0.15, x + r * 0.8, y + r * 0.95), s * 0.02, col, dark, s * 0.02)
    c.rrect((x - r * 0.25, y + r * 0.3, x + r * 0.25, y + r * 0.95), s * 0.02, dark)


def icon_more(c, x, y, s, col, dark):
    q = s * 0.1
    for dx in (-1, 1):
        for dy in (-1, 1):
            cx, cy = x + dx * q * 1.15, y + dy * q * 1.15
            c.rrect((cx - q, cy - q, cx + q, cy + q), q * 0.35, col, dark, s * 0.02)


def icon_rank(c, x, y, s, col, dark):
    # trophy cup
    r = s * 0.2
    c.arc((x - r * 1.25, y - r * 0.9, x - r * 0.3, y + r * 0.1), 90, 270, dark, s * 0.07)
    c.arc((x + r * 0.3, y - r * 0.9, x + r * 1.25, y + r * 0.1), 270, 450, dark, s * 0.07)
    c.arc((x - r * 1.25, y - r * 0.9, x - r * 0.3, y + r * 0.1), 90, 270, col, s * 0.035)
    c.arc((x + r * 0.3, y - r * 0.9, x + r * 1.25, y + r * 0.1), 270, 450, col, s * 0.035)
    c.poly([(x - r * 0.8, y - r), (x + r * 0.8, y - r), (x + r * 0.55, y + r * 0.25), (x, y + r * 0.5),
            (x - r * 0.55, y + r * 0.25)], col, dark, s * 0.02)
    c.rrect((x - r * 0.12, y + r * 0.4, x + r * 0.12, y + r * 0.9), 1, col, dark, s * 0.015)
    c.rrect((x - r * 0.6, y + r * 0.85, x + r * 0.6, y + r * 1.1), 2, col, dark, s * 0.02)


def icon_sound(c, x, y, s, col, dark):
    r = s * 0.2
    c.poly([(x - r * 1.2, y - r * 0.4), (x - r * 0.6, y - r * 0.4), (x + r * 0.1, y - r), (x + r * 0.1, y + r),
            (x - r * 0.6, y + r * 0.4), (x - r * 1.2, y + r * 0.4)], col, dark, s * 0.02)
    for k, rr in enumerate((0.55, 0.95)):
        b = (x + r * 0.1 - r * rr, y - r * rr, x + r * 0.1 + r * rr, y + r * rr)
        c.arc(b, -50, 50, dark, s * 0.08)
        c.arc(b, -50, 50, col, s * 0.045)
    return


def icon_exit(c, x, y, s, col, dark):
    # power symbol: unmistakable "leave"
    r = s * 0.2
    c.arc((x - r, y - r * 0.85, x + r, y + r * 1.15), 300, 600, dark, s * 0.1)
    c.arc((x - r, y - r * 0.85, x + r, y + r * 1.15), 300, 600, col, s * 0.06)
    c.line([(x, y - r * 1.1), (x, y + r * 0.1)], dark, s * 0.1)
    c.line([(x, y - r * 1.1), (x, y + r * 0.1)], col, s * 0.06)


def icon_ok(c, x, y, s, col, dark):
    r = s * 0.28
    pts = [(x - r * 1.1, y), (x - r * 0.3, y + r * 0.8), (x + r * 1.2, y - r * 0.8)]
    c.line(pts, dark, s * 0.16, joint="curve")
    c.line(pts, col, s * 0.1, joint="curve")


def icon_cancel(c, x, y, s, col, dark):
    r = s * 0.25
    for a, b in (((x - r, y - r), (x + r, y + r)), ((x + r, y - r), (x - r, y + r))):
        c.line([a, b], dark, s * 0.16)
    for a, b in (((x - r, y - r), (x + r, y + r)), ((x + r, y - r), (x - r, y + r))):
        c.line([a, b], col, s * 0.1)


def sound_off(size):
    # Lies over the sound button's centre: a red "no" bar through the speaker.
    c = Canvas(size, size)
    r = size * 0.36
    x, y = size / 2.0, size / 2.0 - 2
    c.line([(x - r * 0.75, y + r * 0.75), (x + r * 0.75, y - r * 0.75)], WHITE, size * 0.16)
    c.line([(x - r * 0.75, y + r * 0.75), (x + r * 0.75, y - r * 0.75)], (220, 50, 50), size * 0.1)
    return c.done()


def mark_bird():
    c = Canvas(48, 48)
    im = big_bird(0, 44, crest_on=False)
    out = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    out.alpha_composite(im, (2, 2))
    return out


def mark_time():
    c = Canvas(48, 48)
    face = c.ellipse((5, 7, 43, 45), (255, 250, 235), INK, 3)
    c.shade(face, (18, 16), 40, 0.3, 0.15)
    c.rrect((19, 1, 29, 7), 2, (230, 80, 80), INK, 1.5)
    c.line([(24, 26), (24, 14)], INK, 3)
    c.line([(24, 26), (32, 30)], INK, 3)
    c.ellipse((22, 24, 26, 28), (230, 80, 80))
    return c.done()


def bar_panel(w, h, inner_top, inner_h, col):
    """Gauge frame: visible only in rows inner_top .. inner_top + inner_h."""
    c = Canvas(w, h)
    y0, y1 = inner_top, inner_top + inner_h
    c.rrect((2, y0, w - 2, y1), inner_h / 2.0, (40, 30, 60, 170), (255, 255, 255), 2.5)
    return c.done()


def bar_fill(w, h, inner_top, inner_h, col):
    c = Canvas(w, h)
    y0, y1 = inner_top + 4, inner_top + inner_h - 4
    m = c.rrect((6, y0, w - 6, y1), (y1 - y0) / 2.0, col)
    c.vgrad(m, mix(col, WHITE, 0.35), mix(col, INK, 0.2))
    c.rrect((12, y0 + 2, w - 12, y0 + (y1 - y0) * 0.4), 3, (255, 255, 255, 90))
    return c.done()


def box9(col, border, size=96, r=30):
    c = Canvas(size, size)
    c.rrect((3, 5, size - 3, size - 1), r, (40, 30, 50, 70))
    m = c.rrect((3, 2, size - 3, size - 5), r, col, border, 3)
    c.vgrad(m, mix(col, WHITE, 0.35), col)
    c.rrect((3, 2, size - 3, size - 5), r, (0, 0, 0, 0), None)
    return c.done()


def ribbon(w, h, col, content):
    """Banner with folded ends; content(c, cx, cy) draws the middle."""
    c = Canvas(w, h)
    dark = mix(col, INK, 0.45)
    tail = mix(col, INK, 0.25)
    t = h * 0.22
    # folded tails
    for s in (-1, 1):
        x_out = w / 2 + s * (w / 2 - 2)
        x_in = w / 2 + s * (w / 2 - w * 0.16)
        pts = [(x_in, t + h * 0.18), (x_out, t + h * 0.18), (x_out - s * w * 0.05, t + h * 0.45),
               (x_out, h - t * 0.3), (x_in, h - t * 0.3)]
        c.poly(pts, tail, dark, 2.5)
    m = c.rrect((w * 0.1, t * 0.3, w * 0.9, h - t * 0.9), h * 0.16, col, dark, 3)
    c.vgrad(m, mix(col, WHITE, 0.35), mix(col, INK, 0.1))
    c.rrect((w * 0.13, t * 0.55, w * 0.87, h * 0.28), h * 0.08, (255, 255, 255, 70))
    content(c, w / 2.0, (t * 0.3 + h - t * 0.9) / 2.0)
    return c.done()


# ---------------------------------------------------------------- scenery

def sky():
    # Only a gradient: the title scales it to the whole screen.
    w, h = 32, 256
    im = Image.new("RGBA", (w, h))
    top, mid, bot = (120, 196, 244), (170, 222, 250), (232, 246, 255)
    px = im.load()
    for y in range(h):
        t = y / (h - 1.0)
        col = mix(top, mid, t / 0.6) if t < 0.6 else mix(mid, bot, (t - 0.6) / 0.4)
        for x in range(w):
            px[x, y] = col + (255,)
    return im


def cloud(w, h, seed):
    rnd = random.Random(seed)
    c = Canvas(w, h)
    blobs = []
    n = 6
    for i in range(n):
        t = i / (n - 1.0)
        cx = w * (0.18 + 0.64 * t)
        r = h * (0.26 + 0.16 * math.sin(t * math.pi)) + rnd.uniform(-3, 3)
        cy = h * 0.62 - r * 0.35 + rnd.uniform(-4, 4)
        blobs.append((cx, cy, r))
    m = c.mask()
    d = ImageDraw.Draw(m)
    for cx, cy, r in blobs:
        d.ellipse(c.box(cx - r, cy - r, cx + r, cy + r), fill=255)
    d.rounded_rectangle(c.box(w * 0.1, h * 0.5, w * 0.9, h * 0.86), radius=h * 0.18 * 4, fill=255)
    c.fill_mask(m.point(lambda v: v * 235 // 255), (255, 255, 255))
    c.shade(m, (w * 0.4, h * 0.25), w * 0.6, 0.0, 0.12)
    return c.done()


def land():
    # Rolling hills whose rim follows the funnel below the board: low in the middle,
    # higher at the sides, so the floor of the pile seems to rest on the meadow.
    w, h = 640, 250
    c = Canvas(w, h)
    back = [(0, 30), (100, 18), (200, 44), (320, 60), (440, 44), (540, 16), (640, 28)]
    front = [(0, 52), (90, 70), (170, 104), (320, 118), (470, 104), (550, 70), (640, 52)]

    def hill(points, col):
        pts = []
        for i in range(len(points) - 1):
            (x0, y0), (x1, y1) = points[i], points[i + 1]
            for k in range(20):
                t = k / 20.0
                s = (1 - math.cos(t * math.pi)) / 2
                pts.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * s))
        pts.append(points[-1])
        pts += [(w, h), (0, h)]
        m = c.poly(pts, col, mix(col, INK, 0.35), 2)
        c.vgrad(m, mix(col, WHITE, 0.15), mix(col, INK, 0.15))
        return m

    hill(back, (128, 200, 110))
    hill(front, (98, 178, 80))
    rnd = random.Random(7)
    flowers = [(255, 255, 255), (255, 214, 70), (250, 140, 170), (180, 160, 250)]
    for i in range(46):
        x = rnd.uniform(8, w - 8)
        # keep flowers below the front rim
        base = 52 + (118 - 52) * (1 - abs(x - 320) / 320.0) ** 1.4
        y = rnd.uniform(base + 14, h - 8)
        r = rnd.uniform(3, 5.5)
        col = flowers[i % len(flowers)]
        for k in range(5):
            a = k * 2 * math.pi / 5
            c.ellipse((x + math.cos(a) * r - r * 0.7, y + math.sin(a) * r - r * 0.7,
                       x + math.cos(a) * r + r * 0.7, y + math.sin(a) * r + r * 0.7), col)
        c.ellipse((x - r * 0.5, y - r * 0.5, x + r * 0.5, y + r * 0.5), (255, 190, 60))
    for i in range(30):
        x = rnd.uniform(10, w - 10)
        base = 52 + (118 - 52) * (1 - abs(x - 320) / 320.0) ** 1.4
        y = rnd.uniform(base + 10, h - 6)
        c.line([(x, y), (x - 3, y - 9)], (70, 150, 60), 2)
        c.line([(x, y), (x + 3, y - 8)], (70, 150, 60), 2)
    return c.done()


def logo():
    w, h = 560, 230
    c = Canvas(w, h)
    letters = "Plumtarn"
    cols = [BIRDS[i][1] for i in (0, 5, 2, 3, 1, 4, 6, 7)]
    from PIL import ImageFont
    from gen_common import FONT_BOLD
    f = ImageFont.truetype(FONT_BOLD, 118)
    widths = [f.getlength(ch) for ch in letters]
    total = sum(widths) + 4 * (len(letters) - 1)
    x = (w - total) / 2.0
    base_y = 140
    for i, ch in enumerate(letters):
        cx = x + widths[i] / 2.0
        dy = -8 * math.sin(i * 0.9)
        c.text((cx, base_y + dy + 5), ch, 118, (60, 40, 70, 120), None, 0, anchor="ms")
        c.text((cx, base_y + dy), ch, 118, cols[i], WHITE, 9, anchor="ms")
        x += widths[i] + 4
    # the leaf of the brand sits on the "P"
    c.ellipse((40, 170, 520, 200), (0, 0, 0, 0))
    im = c.done()
    # a little bird perched on the last letter
    b = big_bird(1, 78, look=(-1, 0))
    im.alpha_composite(b, (w - 96, 8))
    return im


def velmora():
    w, h = 480, 200
    c = Canvas(w, h)
    # mark: three overlapping petals
    for i, col in enumerate([(240, 120, 120), (120, 180, 240), (250, 205, 80)]):
        a = math.radians(-90 + i * 120)
        cx, cy = 92 + 22 * math.cos(a), 100 + 22 * math.sin(a)
        c.ellipse((cx - 34, cy - 34, cx + 34, cy + 34), col + (220,))
    c.ellipse((80, 88, 104, 112), WHITE)
    c.text((300, 104), "Velmora", 76, (70, 60, 90), None, 0)
    c.text((300, 160), "games", 30, (140, 130, 160), None, 0)
    return c.done()


def go_picture():
    w, h = 320, 170
    c = Canvas(w, h)
    c.text((w / 2 + 3, h / 2 + 7), "GO!", 140, (60, 40, 70, 110), None, 0)
    c.text((w / 2, h / 2), "GO!", 140, (255, 200, 50), WHITE, 10)
    c.text((w / 2, h / 2), "GO!", 140, (255, 200, 50), (220, 100, 30), 4)
    return c.done()


# ---------------------------------------------------------------- result and title birds

def add_sparkles(im, pts, size=26):
    for x, y, s in pts:
        st = gold_star(int(size * s))
        im.alpha_composite(st, (int(x - st.size[0] / 2), int(y - st.size[1] / 2)))
    return im


def win_bird():
    im = Image.new("RGBA", (300, 260), (0, 0, 0, 0))
    b = big_bird(2, 200)
    im.alpha_composite(b, (50, 50))
    # raised wings of joy
    c = Canvas(300, 260)
    for s in (-1, 1):
        x = 150 + s * 104
        c.ellipse((x - 26, 96, x + 26, 166), mix(BIRDS[2][1], INK, 0.2), mix(BIRDS[2][1], INK, 0.55), 3)
    wings = c.done()
    out = Image.new("RGBA", (300, 260), (0, 0, 0, 0))
    out.alpha_composite(wings)
    out.alpha_composite(im)
    return add_sparkles(out, [(40, 40, 1.2), (262, 34, 1.0), (22, 150, 0.8), (282, 140, 0.9), (150, 18, 0.9)])


def lose_bird():
    out = Image.new("RGBA", (300, 260), (0, 0, 0, 0))
    b = big_bird(1, 200, mood="sad", look=(0, 1))
    out.alpha_composite(b, (50, 52))
    c = Canvas(300, 260)
    # tear and a small rain cloud
    c.ellipse((104, 112, 118, 132), (120, 190, 250), (60, 110, 190), 2)
    c.poly([(105, 117), (117, 117), (111, 104)], (120, 190, 250))
    cl = c.done()
    out.alpha_composite(cl)
    cloud_im = cloud(120, 60, 3)
    out.alpha_composite(cloud_im, (180, 4))
    c2 = Canvas(300, 260)
    for x, y in ((200, 66), (222, 74), (244, 64), (264, 72)):
        c2.line([(x, y), (x - 4, y + 12)], (110, 170, 240), 3)
    out.alpha_composite(c2.done())
    return out


def title_bird(i, size, pose, flip=False):
    im = big_bird(i, size, look=(1 if flip else -1, 0))
    pad = int(size * 0.18)
    out = Image.new("RGBA", (size + pad * 2, size + pad), (0, 0, 0, 0))
    c = Canvas(size + pad * 2, size + pad)
    col = BIRDS[i][1]
    dark = mix(col, INK, 0.55)
    if pose == "fly":
        for s in (-1, 1):
            x = pad + size / 2 + s * size * 0.48
            c.ellipse((x - size * 0.2, size * 0.2, x + size * 0.2, size * 0.62), mix(col, INK, 0.2), dark, 2.5)
    if pose == "sing":
        # music notes float up from the beak
        for k, (x, y) in enumerate(((size + pad * 1.6, size * 0.28), (size + pad * 1.1, size * 0.1))):
            c.ellipse((x - 7, y - 5, x + 5, y + 5), INK)
            c.line([(x + 4, y), (x + 4, y - 20)], INK, 2.5)
    if pose == "sit":
        c.rrect((pad * 0.4, size * 0.92, size + pad * 1.6, size * 0.92 + 12), 6, (150, 100, 60), (90, 60, 40), 2)
    wing = c.done()
    out.alpha_composite(wing)
    out.alpha_composite(im, (pad, 0))
    if pose != "sit":
        c3 = Canvas(size + pad * 2, size + pad)
        for s in (-0.14, 0.14):
            x = pad + size / 2 + s * size
            c3.line([(x, size * 0.93), (x, size * 1.02)], (230, 140, 30), 3.5)
        feet = c3.done()
        out2 = Image.new("RGBA", out.size, (0, 0, 0, 0))
        out2.alpha_composite(feet)
        out2.alpha_composite(out)
        out = out2
    if flip:
        out = out.transpose(Image.FLIP_LEFT_RIGHT)
    return out


def nest():
    # The centre of the title: a nest of three chicks under the logo.
    w, h = 272, 150
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for i, (idx, x, y, s) in enumerate(((0, 36, 14, 82), (3, 160, 14, 82), (2, 88, 0, 96))):
        b = big_bird(idx, s, look=(0, 0) if i == 2 else ((1, 0) if i == 0 else (-1, 0)))
        out.alpha_composite(b, (x, y))
    c = Canvas(w, h)
    m = c.ellipse((8, 84, w - 8, h - 4), (170, 118, 70), (100, 66, 40), 3)
    c.vgrad(m, (196, 142, 88), (140, 94, 52))
    rnd = random.Random(11)
    for k in range(26):
        x0 = rnd.uniform(20, w - 40)
        y0 = rnd.uniform(94, h - 16)
        c.line([(x0, y0), (x0 + rnd.uniform(20, 40), y0 + rnd.uniform(-6, 6))], (110, 74, 44), 2)
    c.rrect((12, 82, w - 12, 100), 9, (186, 132, 80), (100, 66, 40), 2.5)
    out.alpha_composite(c.done())
    return out


def stage_select_heading():
    def content(c, cx, cy):
        for k, (dx, col) in enumerate(((-88, BIRDS[0][1]), (0, BIRDS[2][1]), (88, BIRDS[1][1]))):
            x = cx + dx
            m = c.rrect((x - 34, cy - 30, x + 34, cy + 30), 12, mix(col, WHITE, 0.2), mix(col, INK, 0.5), 3)
            c.shade(m, (x - 14, cy - 18), 60, 0.4, 0.1)
            c.text((x, cy + 2), str(k + 1), 46, WHITE, mix(col, INK, 0.5), 4)
    return ribbon(460, 130, (240, 120, 90), content)


def pause_heading():
    def content(c, cx, cy):
        for dx in (-24, 24):
            c.rrect((cx + dx - 13, cy - 32, cx + dx + 13, cy + 32), 6, WHITE, INK, 3)
    return ribbon(420, 130, (96, 150, 230), content)


WIN_RIBBON = (236, 96, 110)


def win_heading():
    # The banner's middle stays empty: the result screen puts the level's stars there (Result_Star*.png: the
    # middle one on the centre line 89 above the picture's foot, the two others 90 to its sides 77 above it, at
    # 0.7 of its size).
    return ribbon(480, 150, WIN_RIBBON, lambda c, cx, cy: None)


def rating_star(size, on, outline_width, off_fill, off_outline):
    """A star of a level's rating, earned (gold) or not (a dim slot); its points reach the frame's edges."""
    c = Canvas(size, size)
    h = size / 2.0
    r = h - outline_width - 1
    if on:
        c.poly(star_points(h, h, r, r * 0.46), (255, 214, 58), (190, 110, 20), outline_width)
        c.poly(star_points(h - r * 0.05, h - r * 0.05, r * 0.54, r * 0.25), (255, 244, 170))
    else:
        c.poly(star_points(h, h, r, r * 0.46), off_fill, off_outline, outline_width)
    return c.done()


def lose_heading():
    def content(c, cx, cy):
        # a cracked heart: the level got away
        s = 40
        col = (200, 200, 215)
        c.ellipse((cx - s, cy - s * 0.8, cx, cy + s * 0.2), col, INK, 3)
        c.ellipse((cx, cy - s * 0.8, cx + s, cy + s * 0.2), col, INK, 3)
        c.poly([(cx - s * 0.97, cy - s * 0.1), (cx + s * 0.97, cy - s * 0.1), (cx, cy + s * 1.0)], col, INK, 3)
        c.ellipse((cx - s + 3, cy - s * 0.8 + 3, cx - 3, cy + s * 0.2 - 3), col)
        c.ellipse((cx + 3, cy - s * 0.8 + 3, cx + s - 3, cy + s * 0.2 - 3), col)
        c.line([(cx + 2, cy - s * 0.55), (cx - 8, cy - 5), (cx + 6, cy + 8), (cx - 2, cy + s * 0.7)], INK, 4)
    return ribbon(480, 150, (120, 130, 160), content)


# ---------------------------------------------------------------- effects (loose textures)

def elect_strip():
    """Ten 100x32 frames of a crackling chain line, drawn for additive blending."""
    frames = Image.new("RGBA", (1000, 32), (0, 0, 0, 0))
    rnd = random.Random(1234)
    for f in range(10):
        c = Canvas(100, 32)
        for layer, (col, width) in enumerate((((120, 190, 255, 110), 9), ((190, 230, 255, 200), 4.5),
                                              ((255, 255, 255, 255), 2))):
            r2 = random.Random(f * 31 + 5)
            pts = [(0, 16)]
            for k in range(1, 8):
                pts.append((k * 100 / 8.0, 16 + r2.uniform(-9, 9)))
            pts.append((100, 16))
            c.line(pts, col, width, joint="curve")
        for k in range(3):
            x = rnd.uniform(10, 90)
            y = 16 + rnd.uniform(-10, 10)
            c.ellipse((x - 2, y - 2, x + 2, y + 2), (220, 240, 255, 230))
        im = premultiply_black(c.done())
        frames.paste(im, (f * 100, 0))
    return frames


def flash_strip():
    """Five 32x128 frames of the lightning beam; the bolt runs from top to bottom."""
    frames = Image.new("RGBA", (160, 128), (0, 0, 0, 0))
    for f in range(5):
        c = Canvas(32, 128)
        fade = [1.0, 0.9, 1.0, 0.7, 0.4][f]
        r = random.Random(77 + f * 13)
        pts = [(16, 0)]
        for k in range(1, 10):
            pts.append((16 + r.uniform(-8, 8), k * 128 / 10.0))
        pts.append((16, 128))
        c.line(pts, (255, 230, 120, int(120 * fade)), 14)
        c.line(pts, (255, 245, 190, int(220 * fade)), 6)
        c.line(pts, (255, 255, 255, int(255 * fade)), 2.5)
        frames.paste(premultiply_black(c.done()), (f * 32, 0))
    return frames


def premultiply_black(im):
    # Drawn for GL_ONE/GL_ONE: transparent texels must also be black, or they would add light.
    p = im.convert("RGBa")
    r, g, b, a = p.split()
    return Image.merge("RGBA", (r, g, b, a))


def slider(track):
    w, h = 25, 60
    c = Canvas(w, h)
    if track:
        c.rrect((4, 2, w - 4, h - 2), 8, (60, 50, 80, 160))
    else:
        m = c.rrect((3, 2, w - 3, h - 2), 9, (255, 210, 90), (190, 120, 40), 2)
        c.vgrad(m, (255, 236, 150), (250, 190, 60))
    return c.done()


# ---------------------------------------------------------------- assembly

# ---------------------------------------------------------------- desktop icons

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def app_icon(size):
    """The red bird on a rounded square of sky with a strip of meadow; drawn on a 128 grid."""
    k = size / 128.0
    c = Canvas(size, size)
    tile = c.rrect((4 * k, 4 * k, 124 * k, 124 * k), 26 * k, (120, 196, 244))
    c.vgrad(tile, (110, 186, 242), (214, 240, 255))
    m = c.mask()
    ImageDraw.Draw(m).ellipse(c.box(-30 * k, 92 * k, 158 * k, 190 * k), fill=255)
    from PIL import ImageChops
    m = ImageChops.multiply(m, tile)
    c.fill_mask(m, (118, 196, 96))
    bird_size = max(12, int(round(92 * k)))
    im = c.done()
    b = big_bird(0, bird_size, mood="calm", crest_on=False)  # the crest is drawn small and would blur
    im.alpha_composite(b, (int(round((size - bird_size) / 2.0)), int(round(size * 0.54 - bird_size / 2.0))))
    return im


def write_icons():
    folder = os.path.join(ROOT, "resources", "icons")
    os.makedirs(folder, exist_ok=True)
    for n in ICON_SIZES:
        save_png(app_icon(n), os.path.join(folder, "plumtarn-%d.png" % n))


def build():
    frames = {}
    for i, (name, col, mark) in enumerate(BIRDS):
        frames[name] = bird(i)
        frames["b_" + name] = bird(i, blink=True)
    frames["star.png"] = star_badge()

    # Title menu: play is the hero button; the side buttons step down in size.
    frames["Button_Play.png"] = round_button(140, (100, 200, 80), icon_play)
    frames["Button_MoreGame.png"] = round_button(104, (80, 150, 235), icon_more)
    frames["Button_Ranking.png"] = round_button(92, (250, 190, 50), icon_rank)
    frames["Button_Sound_On.png"] = round_button(104, (170, 110, 220), icon_sound)
    frames["Button_Sound_Off.png"] = sound_off(104)
    frames["Button_Exit.png"] = round_button(92, (236, 90, 90), icon_exit)
    frames["Button_Pause.png"] = round_button(84, (96, 150, 230), icon_pause)
    frames["Button_Restart.png"] = round_button(112, (250, 160, 50), icon_restart)
    frames["Button_Back_to_Menu.png"] = round_button(100, (80, 170, 200), icon_home)
    frames["Button_OK.png"] = pill_button(170, 84, (100, 200, 80), icon_ok)
    frames["Button_Cancel.png"] = pill_button(170, 84, (236, 90, 90), icon_cancel)

    # HUD: the bird gauge hangs from the top edge (it is centred 4 px below it), so its
    # visible band is the lower half of the picture; 200 wide, it clears the score title at
    # its left on a 640-wide screen.
    frames["Bird_Bar_Pannel.png"] = bar_panel(200, 44, 22, 18, (255, 255, 255))
    # The fill is drawn white: the HUD tints it green, amber or red by how near the level's limit it is.
    frames["Bird_Bar.png"] = bar_fill(200, 44, 22, 18, (255, 255, 255))
    frames["HP_Bar_Pannel.png"] = bar_panel(420, 48, 6, 36, (255, 255, 255))
    frames["HP_Bar.png"] = bar_fill(420, 48, 6, 36, (236, 80, 90))
    frames["Mark_Bird.png"] = mark_bird()
    frames["Mark_Star.png"] = gold_star(48)
    frames["Mark_Time.png"] = mark_time()

    mask = Image.new("RGBA", (32, 32), (20, 16, 40, 255))
    frames["Mask.png"] = mask
    band = Image.new("RGBA", (64, 150))
    px = band.load()
    for y in range(150):
        a = int(170 * (1 - (y / 149.0)) ** 1.3) if y > 96 else 170
        if y > 96:
            a = int(170 * (1 - (y - 96) / 53.0))
        for x in range(64):
            px[x, y] = (30, 24, 60, a)
    frames["Mask3.png"] = band

    frames["Pause.png"] = pause_heading()
    frames["Win.png"] = win_heading()
    # The stars of a win: on the result banner, and beside a completed level's best score in the list.
    frames["Result_Star.png"] = rating_star(128, True, 3, None, None)
    frames["Result_Star_Off.png"] = rating_star(128, False, 3, mix(WIN_RIBBON, INK, 0.4), mix(WIN_RIBBON, INK, 0.6))
    frames["List_Star.png"] = rating_star(30, True, 1.5, None, None)
    frames["List_Star_Off.png"] = rating_star(30, False, 1.5, (236, 224, 196), (176, 150, 100))
    frames["Lose.png"] = lose_heading()
    frames["Win_Bird.png"] = win_bird()
    frames["Lose_Bird.png"] = lose_bird()
    frames["Go.png"] = go_picture()
    frames["Stage_Select.png"] = stage_select_heading()
    frames["Stage_Type_01.png"] = box9((255, 236, 170), (214, 150, 40))
    frames["Stage_Type_02.png"] = box9((255, 252, 240), (90, 150, 220))
    frames["Stage_Type_03.png"] = box9((200, 200, 210), (130, 130, 150))

    frames["Sky.png"] = sky()
    frames["Cloud_01.png"] = cloud(260, 130, 1)
    frames["Cloud_02.png"] = cloud(200, 104, 2)
    frames["Land.png"] = land()
    frames["Logo.png"] = logo()
    frames["Velmora.png"] = velmora()

    frames["Tittle_Bird_01.png"] = nest()
    frames["Tittle_Bird_02.png"] = title_bird(3, 84, "fly")
    frames["Tittle_Bird_03.png"] = title_bird(5, 84, "sit", flip=True)
    frames["Tittle_Bird_04.png"] = title_bird(4, 70, "sing")
    frames["Tittle_Bird_05.png"] = title_bird(6, 76, "fly")
    frames["Tittle_Bird_06.png"] = title_bird(7, 66, "sing", flip=True)
    frames["Selet_Bird_01a.png"] = title_bird(0, 72, "sing")
    frames["Selet_Bird_01b.png"] = title_bird(0, 64, "fly")
    frames["Selet_Bird_01c.png"] = title_bird(0, 58, "sit", flip=True)
    frames["Selet_Bird_02.png"] = title_bird(8, 66, "sit", flip=True)

    loose = {
        "Anim_Elect.png": elect_strip(),
        "Anim_flash.png": flash_strip(),
        "vr_slider_bg.png": slider(True),
        "vr_slider.png": slider(False),
        # The row boxes are looked up as sheet frames; loose copies serve any loader
        # that asks for the files instead.
        "Stage_Type_01.png": frames["Stage_Type_01.png"],
        "Stage_Type_02.png": frames["Stage_Type_02.png"],
        "Stage_Type_03.png": frames["Stage_Type_03.png"],
    }
    return frames, loose


def main():
    os.makedirs(DATA, exist_ok=True)
    frames, loose = build()
    sheet, rects = pack(frames)
    assert sheet.size[0] <= 2048 and sheet.size[1] <= 2048
    save_png(sheet, os.path.join(DATA, "plumtarn.png"))
    write_plist(os.path.join(DATA, "plumtarn.plist"), "plumtarn.png", sheet.size, rects)
    for name, im in loose.items():
        save_png(im, os.path.join(DATA, name))
    write_icons()
    print("plumtarn.png %dx%d, %d frames, %d loose pictures, %d icons" % (sheet.size[0], sheet.size[1], len(frames),
                                                                       len(loose), len(ICON_SIZES)))


if __name__ == "__main__":
    main()
