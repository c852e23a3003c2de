#!/usr/bin/python3
"""Draws the boss and the ready-go countdown as cut-out parts, packs their sheets and
writes the two SCML files that animate them.

Boss.SCML + Boss.plist/Boss.png: entity "Boss", animations "Move" (looping walk with
bobbing body, flapping wings, stepping feet and glancing eyes) and "Hurt" (0.5 s, once).
Ready_Go.scml + Ready_Go.plist/Ready_Go.png: entity "Ready_Go", animation "Ready" (1.3 s,
once): 3, 2, 1 pop in a spinning ring while two birds bounce.

The SCML file names are the sheet's frame names, since the game looks every image up
in the frame cache. Part names carry a prefix so they never clash with plumtarn.plist.
Folders and entities are written without whitespace between their children, because
the loader counts every child node there.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA, INK, WHITE, Canvas, mix, pack, save_png, star_points, write_plist  # noqa: E402
import gen_art  # noqa: E402

BOSS = (92, 64, 140)
BOSS_DARK = mix(BOSS, INK, 0.55)


# ---------------------------------------------------------------- boss parts

def boss_body():
    c = Canvas(200, 180)
    m = c.ellipse((6, 6, 194, 174), BOSS, BOSS_DARK, 4)
    c.shade(m, (70, 50), 160, 0.45, 0.3)
    c.ellipse((52, 86, 148, 168), mix(BOSS, WHITE, 0.45))
    # feather scallops on the belly
    for row, y in enumerate((104, 126, 148)):
        for k in range(3 - (row == 2)):
            x = 74 + k * 26 + (13 if row == 2 else 0)
            c.arc((x - 12, y - 10, x + 12, y + 10), 20, 160, mix(BOSS, INK, 0.2), 3)
    # hooked beak
    c.poly([(84, 76), (116, 76), (108, 96), (100, 106), (92, 96)], (255, 176, 40), mix((255, 176, 40), INK, 0.5), 3)
    return c.done()


def boss_eye(side, hurt=False):
    c = Canvas(56, 56)
    s = 1 if side == "L" else -1
    if hurt:
        for a, b in (((16, 18), (40, 42)), ((40, 18), (16, 42))):
            c.line([a, b], INK, 7)
        return c.done()
    c.ellipse((8, 12, 48, 52), (255, 240, 120), INK, 3)
    c.ellipse((22, 24, 38, 44), INK)
    c.ellipse((25, 27, 30, 32), WHITE)
    # the angry brow slants towards the beak
    pts = [(4, 10), (52, 20), (52, 28), (4, 18)] if s == 1 else [(4, 20), (52, 10), (52, 18), (4, 28)]
    c.poly(pts, BOSS_DARK)
    return c.done()


def boss_wing(side):
    c = Canvas(80, 110)
    m = c.ellipse((8, 6, 72, 104), mix(BOSS, INK, 0.15), BOSS_DARK, 3)
    c.shade(m, (30, 20), 90, 0.3, 0.2)
    for k in range(3):
        y = 60 + k * 14
        c.arc((16, y - 18, 64, y + 10), 30, 150, BOSS_DARK, 3)
    im = c.done()
    return im if side == "L" else im.transpose(0)


def boss_foot(side):
    c = Canvas(60, 36)
    col = (255, 170, 40)
    d = mix(col, INK, 0.5)
    for dx in (-14, 0, 14):
        c.ellipse((30 + dx - 9, 12, 30 + dx + 9, 32), col, d, 2.5)
    c.rrect((22, 2, 38, 20), 5, col, d, 2.5)
    im = c.done()
    return im if side == "L" else im.transpose(0)


def boss_crown():
    c = Canvas(100, 70)
    gold = (255, 206, 60)
    d = mix(gold, INK, 0.5)
    pts = [(8, 62), (8, 22), (28, 40), (50, 8), (72, 40), (92, 22), (92, 62)]
    m = c.poly(pts, gold, d, 3)
    c.shade(m, (40, 20), 80, 0.5, 0.2)
    for x, col in ((28, (230, 70, 80)), (50, (80, 160, 240)), (72, (90, 200, 90))):
        c.ellipse((x - 7, 44, x + 7, 58), col, d, 2)
    return c.done()


# ---------------------------------------------------------------- countdown parts

def rg_digit(n):
    c = Canvas(170, 190)
    col = [(236, 90, 90), (250, 180, 50), (100, 200, 80)][3 - n]
    c.text((88, 102), str(n), 170, (60, 40, 70, 110))
    c.text((85, 95), str(n), 170, col, WHITE, 10)
    c.text((85, 95), str(n), 170, col, mix(col, INK, 0.5), 4)
    return c.done()


def rg_ring():
    c = Canvas(300, 300)
    c.arc((14, 14, 286, 286), 0, 360, (255, 255, 255, 160), 14)
    for k in range(8):
        a = math.radians(k * 45)
        x, y = 150 + 136 * math.cos(a), 150 + 136 * math.sin(a)
        c.poly(star_points(x, y, 16, 7, rot=k * 45 - 90), (255, 220, 70), (190, 110, 20), 2)
    return c.done()


# ---------------------------------------------------------------- SCML writing

class Anim:
    """Key times shared by all timelines; each part gives its pose at every key."""

    def __init__(self, name, length, times, looping):
        self.name, self.length, self.times, self.looping = name, length, times, looping
        self.parts = []  # (timeline name, [pose dicts])

    def part(self, name, poses):
        assert len(poses) == len(self.times)
        self.parts.append((name, poses))


def spin_for(a0, a1):
    # turn the short way round: spin 1 counter-clockwise, -1 clockwise
    d = (a1 - a0) % 360
    return -1 if d > 180 else 1


def fmt(v):
    s = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def write_scml(path, folder_name, files, entity, anims):
    """files: list of (name, w, h); poses name their file by index into files."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<spriter_data scml_version="1.0" generator="BrashMonkey Spriter" generator_version="r11">']
    folder = '<folder id="0" name="%s">' % folder_name
    folder += "".join('<file id="%d" name="%s" width="%d" height="%d" pivot_x="0.5" pivot_y="0.5"/>'
                      % (i, n, w, h) for i, (n, w, h) in enumerate(files))
    folder += "</folder>"
    out.append(folder)
    ent = ['<entity id="0" name="%s">' % entity]
    for ai, a in enumerate(anims):
        lines = ['<animation id="%d" name="%s" length="%d" interval="100"%s>'
                 % (ai, a.name, a.length, "" if a.looping else ' looping="false"'),
                 '    <mainline>']
        for ki, t in enumerate(a.times):
            lines.append('        <key id="%d" time="%d">' % (ki, t))
            for ti in range(len(a.parts)):
                lines.append('            <object_ref id="%d" timeline="%d" key="%d" z_index="%d"/>'
                             % (ti, ti, ki, ti))
            lines.append('        </key>')
        lines.append('    </mainline>')
        for ti, (pname, poses) in enumerate(a.parts):
            lines.append('    <timeline id="%d" name="%s">' % (ti, pname))
            for ki, (t, p) in enumerate(zip(a.times, poses)):
                nxt = poses[(ki + 1) % len(poses)] if (a.looping or ki + 1 < len(poses)) else p
                ang = p.get("angle", 0) % 360
                spin = spin_for(ang, nxt.get("angle", 0) % 360)
                obj = ('<object folder="0" file="%d" x="%s" y="%s" pivot_x="%s" pivot_y="%s" angle="%s" '
                       'scale_x="%s" scale_y="%s" a="%s"/>'
                       % (p["file"], fmt(p.get("x", 0)), fmt(p.get("y", 0)), fmt(p.get("px", 0.5)),
                          fmt(p.get("py", 0.5)), fmt(ang), fmt(p.get("sx", 1)), fmt(p.get("sy", 1)),
                          fmt(p.get("a", 1))))
                lines.append('        <key id="%d" time="%d" spin="%d">%s</key>' % (ki, t, spin, obj))
            lines.append('    </timeline>')
        lines.append('</animation>')
        ent.append("\n".join(lines))
    ent.append("</entity>")
    out.append("".join(ent))
    out.append("</spriter_data>")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------- the boss

def build_boss():
    pics = {
        "BossPart_Body.png": boss_body(),
        "BossPart_Eye_L.png": boss_eye("L"),
        "BossPart_Eye_R.png": boss_eye("R"),
        "BossPart_EyeHurt_L.png": boss_eye("L", True),
        "BossPart_EyeHurt_R.png": boss_eye("R", True),
        "BossPart_Wing_L.png": boss_wing("L"),
        "BossPart_Wing_R.png": boss_wing("R"),
        "BossPart_Foot_L.png": boss_foot("L"),
        "BossPart_Foot_R.png": boss_foot("R"),
        "BossPart_Crown.png": boss_crown(),
    }
    names = sorted(pics)
    fi = {n: i for i, n in enumerate(names)}
    files = [(n, pics[n].size[0], pics[n].size[1]) for n in names]

    # Move: a waddle in four beats
    mv = Anim("Move", 800, [0, 200, 400, 600], True)
    bob = [0, 7, 0, 7]
    sq = [(1.0, 1.0), (0.97, 1.04), (1.0, 1.0), (0.97, 1.04)]
    mv.part("foot_l", [dict(file=fi["BossPart_Foot_L.png"], x=-36, y=-86 + (10 if k == 1 else 0)) for k in range(4)])
    mv.part("foot_r", [dict(file=fi["BossPart_Foot_R.png"], x=36, y=-86 + (10 if k == 3 else 0)) for k in range(4)])
    mv.part("wing_l", [dict(file=fi["BossPart_Wing_L.png"], x=-84, y=4 + bob[k], px=0.85, py=0.8,
                            angle=[350, 20, 350, 20][k]) for k in range(4)])
    mv.part("wing_r", [dict(file=fi["BossPart_Wing_R.png"], x=84, y=4 + bob[k], px=0.15, py=0.8,
                            angle=[10, 340, 10, 340][k]) for k in range(4)])
    mv.part("body", [dict(file=fi["BossPart_Body.png"], y=bob[k], sx=sq[k][0], sy=sq[k][1]) for k in range(4)])
    look = [-4, -4, 4, 4]
    mv.part("eye_l", [dict(file=fi["BossPart_Eye_L.png"], x=-30 + look[k], y=30 + bob[k]) for k in range(4)])
    mv.part("eye_r", [dict(file=fi["BossPart_Eye_R.png"], x=30 + look[k], y=30 + bob[k]) for k in range(4)])
    mv.part("crown", [dict(file=fi["BossPart_Crown.png"], y=100 + bob[k], angle=[4, 0, 356, 0][k]) for k in range(4)])

    # Hurt: squashed by the bolt, eyes shut tight, wings thrown up, then back
    hu = Anim("Hurt", 500, [0, 80, 160, 260, 380, 500], False)
    shake = [0, -10, 10, -6, 3, 0]
    squash = [(1.0, 1.0), (1.18, 0.82), (0.92, 1.1), (1.06, 0.95), (0.98, 1.02), (1.0, 1.0)]
    alpha = [1, 0.55, 1, 0.7, 1, 1]
    hurt_eyes = [False, True, True, True, True, False]
    hu.part("foot_l", [dict(file=fi["BossPart_Foot_L.png"], x=-36 + shake[k], y=-86) for k in range(6)])
    hu.part("foot_r", [dict(file=fi["BossPart_Foot_R.png"], x=36 + shake[k], y=-86) for k in range(6)])
    hu.part("wing_l", [dict(file=fi["BossPart_Wing_L.png"], x=-84 + shake[k], y=8, px=0.85, py=0.8,
                            angle=[350, 60, 40, 50, 10, 350][k], a=alpha[k]) for k in range(6)])
    hu.part("wing_r", [dict(file=fi["BossPart_Wing_R.png"], x=84 + shake[k], y=8, px=0.15, py=0.8,
                            angle=[10, 300, 320, 310, 350, 10][k], a=alpha[k]) for k in range(6)])
    hu.part("body", [dict(file=fi["BossPart_Body.png"], x=shake[k], y=-12 * (1 - squash[k][1]) * 5,
                          sx=squash[k][0], sy=squash[k][1], a=alpha[k]) for k in range(6)])
    for side, x0 in (("L", -30), ("R", 30)):
        name = "BossPart_EyeHurt_%s.png" if True else ""
        hu.part("eye_" + side.lower(), [dict(file=fi[("BossPart_EyeHurt_%s.png" if hurt_eyes[k] else "BossPart_Eye_%s.png") % side],
                                             x=x0 * squash[k][0] + shake[k], y=30 * squash[k][1], a=alpha[k])
                                        for k in range(6)])
    hu.part("crown", [dict(file=fi["BossPart_Crown.png"], x=shake[k] * 1.5, y=[100, 118, 96, 104, 100, 100][k],
                           angle=[0, 20, 340, 10, 0, 0][k], a=alpha[k]) for k in range(6)])

    sheet, rects = pack(pics, pad=2)
    save_png(sheet, os.path.join(DATA, "Boss.png"))
    write_plist(os.path.join(DATA, "Boss.plist"), "Boss.png", sheet.size, rects)
    write_scml(os.path.join(DATA, "Boss.SCML"), "boss", files, "Boss", [mv, hu])
    return pics


def build_ready():
    pics = {
        "ReadyGo_3.png": rg_digit(3),
        "ReadyGo_2.png": rg_digit(2),
        "ReadyGo_1.png": rg_digit(1),
        "ReadyGo_Ring.png": rg_ring(),
        "ReadyGo_BirdL.png": gen_art.big_bird(0, 96, look=(1, 0)),
        "ReadyGo_BirdR.png": gen_art.big_bird(1, 96, look=(-1, 0)).transpose(0),
    }
    names = sorted(pics)
    fi = {n: i for i, n in enumerate(names)}
    files = [(n, pics[n].size[0], pics[n].size[1]) for n in names]
    # each number: pops in over 0.12 s, holds, and is gone by its third of the 1.3 s
    t = [0, 120, 380, 433, 553, 813, 866, 986, 1246, 1300]
    a = Anim("Ready", 1300, t, False)
    n = len(t)
    a.part("ring", [dict(file=fi["ReadyGo_Ring.png"], angle=(-i * 40) % 360, sx=1.0, sy=1.0,
                         a=0.9 if i < n - 1 else 0.0) for i in range(n)])

    def digit(first):
        poses = []
        for i in range(n):
            on = first <= i <= first + 2
            grow = i == first
            poses.append(dict(file=fi["ReadyGo_%d.png" % (3 - first // 3)], sx=1.7 if grow else 1.0,
                              sy=1.7 if grow else 1.0, a=(0.0 if grow else 1.0) if on else 0.0))
        # fade out towards the next number
        if first + 2 < n:
            poses[first + 2]["a"] = 1.0
        return poses

    for first in (0, 3, 6):
        a.part("digit%d" % (3 - first // 3), digit(first))
    hop = [0, 24, 0, 0, 24, 0, 0, 24, 0, 0]
    a.part("bird_l", [dict(file=fi["ReadyGo_BirdL.png"], x=-190, y=-110 + hop[i]) for i in range(n)])
    a.part("bird_r", [dict(file=fi["ReadyGo_BirdR.png"], x=190, y=-110 + hop[(i + 1) % n]) for i in range(n)])
    sheet, rects = pack(pics, pad=2)
    save_png(sheet, os.path.join(DATA, "Ready_Go.png"))
    write_plist(os.path.join(DATA, "Ready_Go.plist"), "Ready_Go.png", sheet.size, rects)
    write_scml(os.path.join(DATA, "Ready_Go.scml"), "ready_go", files, "Ready_Go", [a])
    return pics


def main():
    os.makedirs(DATA, exist_ok=True)
    b = build_boss()
    r = build_ready()
    print("Boss: %d parts; Ready_Go: %d parts" % (len(b), len(r)))


if __name__ == "__main__":
    main()
