#!/usr/bin/python3
"""Review pictures (not shipped): a contact sheet of every picture in resources/Data and
mock-ups of the title, level list and game screens on 640 x 1136, laid out with the
screens' own positions so sizes can be judged."""
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import BUILD, DATA, contact_sheet  # noqa: E402
from PIL import Image  # noqa: E402

W, H = 640, 1136


def frames_of(plist):
    txt = open(plist, encoding="utf-8").read()
    sheet = Image.open(os.path.join(os.path.dirname(plist),
                                    re.search(r"<key>textureFileName</key>\s*<string>([^<]+)", txt).group(1)))
    out = {}
    for name, x, y, w, h in re.findall(r"<key>([^<]+\.png)</key>\s*<dict>\s*<key>frame</key>\s*"
                                       r"<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>", txt):
        x, y, w, h = map(int, (x, y, w, h))
        out[name] = sheet.crop((x, y, x + w, y + h)).convert("RGBA")
    return out


def put(img, pic, x, y, ax=0.5, ay=0.5, sx=1.0, sy=None):
    """Place like a node: (x, y) in y-up screen units, anchor (ax, ay), scale."""
    sy = sx if sy is None else sy
    p = pic.resize((max(1, int(pic.size[0] * sx)), max(1, int(pic.size[1] * sy))))
    img.alpha_composite(p, (int(x - ax * p.size[0]), int(H - y - (1 - ay) * p.size[1])))


def backdrop(f):
    img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    put(img, f["Sky.png"], W / 2, H / 2, sx=(W + 50) / f["Sky.png"].size[0], sy=(H + 50) / f["Sky.png"].size[1])
    put(img, f["Cloud_01.png"], 150, 700, sx=1.5)
    put(img, f["Cloud_02.png"], 520, 900, sx=1.2)
    put(img, f["Land.png"], W / 2, 0, 0.5, 0, W / f["Land.png"].size[0])
    return img


def title(f):
    img = backdrop(f)
    for name, X, Y in (("Tittle_Bird_03.png", 527, 145), ("Tittle_Bird_05.png", 150, 408),
                       ("Tittle_Bird_06.png", 541, 422), ("Tittle_Bird_04.png", 59, 445),
                       ("Tittle_Bird_02.png", 406, 422), ("Tittle_Bird_01.png", 184, 521)):
        put(img, f[name], X, 960 - Y, 0, 1)
    put(img, f["Logo.png"], W / 2, H * 3 / 4)
    b = 150
    for name, x, y in (("Button_Play.png", W / 2, b), ("Button_MoreGame.png", W / 2 - 130, b + 20),
                       ("Button_Ranking.png", W / 2 - 220, b + 70), ("Button_Sound_On.png", W / 2 + 130, b + 20),
                       ("Button_Exit.png", W / 2 + 220, b + 70)):
        put(img, f[name], x, y)
    return img


def level_list(f):
    img = backdrop(f)
    for name, X, Y in (("Selet_Bird_02.png", 553, 437), ("Selet_Bird_01c.png", 224, 627),
                       ("Selet_Bird_01b.png", 33, 702), ("Selet_Bird_01a.png", 210, 772)):
        put(img, f[name], X, 960 - Y, 0, 1)
    put(img, f["Stage_Select.png"], W / 2, H - 80)
    put(img, f["Button_Back_to_Menu.png"], 60, H - 80)
    th = H - 500
    y = 350 + th
    for i, pic in enumerate(("Stage_Type_01.png", "Stage_Type_01.png", "Stage_Type_02.png", "Stage_Type_03.png")):
        box = nine(f[pic], W - 100, 130)
        put(img, box, W / 2, y - 70 - i * 140)
    slider_bg = Image.open(os.path.join(DATA, "vr_slider_bg.png"))
    put(img, nine(slider_bg, 25, th), W - 25, 350 + th / 2, 0, 0.5)
    put(img, nine(Image.open(os.path.join(DATA, "vr_slider.png")), 25, 200), W - 25, 350 + th - 100, 0, 0.5)
    return img


def nine(pic, w, h):
    """Nine-slice at thirds, as the engine does without explicit insets."""
    pw, ph = pic.size
    cx, cy = pw // 3, ph // 3
    out = Image.new("RGBA", (int(w), int(h)), (0, 0, 0, 0))
    xs = [(0, cx, 0, cx), (cx, pw - cx, cx, int(w) - cx), (pw - cx, pw, int(w) - cx, int(w))]
    ys = [(0, cy, 0, cy), (cy, ph - cy, cy, int(h) - cy), (ph - cy, ph, int(h) - cy, int(h))]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            part = pic.crop((sx0, sy0, sx1, sy1)).resize((max(1, dx1 - dx0), max(1, dy1 - dy0)))
            out.alpha_composite(part, (dx0, dy0))
    return out


def game(f, boss):
    img = backdrop(f)
    rnd = random.Random(5)
    names = ["Bird_01.png", "Bird_02.png", "Bird_03.png", "Bird_04.png", "Bird_05.png"]
    # a rough pile of ~40 birds in the funnel, for scale only
    y = 128 + 48
    row = 0
    count = 0
    while count < 40:
        n = 6 if row % 2 == 0 else 5
        x0 = 48 + (0 if row % 2 == 0 else 48) + (0 if row else 128)
        for k in range(n if row else 4):
            x = x0 + k * 96 + rnd.uniform(-4, 4)
            if x > W - 48:
                continue
            nm = rnd.choice(names)
            put(img, f[("b_" + nm) if count % 9 == 4 else nm], x, y + rnd.uniform(-3, 3))
            count += 1
        y += 83
        row += 1
    put(img, f["Bird_02.png"], 96, 320, sx=0.8)
    put(img, f["star.png"], 96, 320, sx=0.8)
    top = H
    put(img, f["Mask3.png"], 0, H, 0, 1, W / f["Mask3.png"].size[0], 1)
    put(img, f["Bird_Bar_Pannel.png"], W / 2, top - 4)
    put(img, f["Bird_Bar.png"], W / 2 - f["Bird_Bar_Pannel.png"].size[0] / 2, top - 4, 0, 0.5, 40 / 110.0, 1)
    put(img, f["Button_Pause.png"], W - 60, top - 60)
    put(img, f["Mark_Star.png"], W / 2 - 180 + 200, H - 40 + 2, 0.5, 0)
    put(img, f["Mark_Time.png"], W / 2 - 180 + 340, H - 40 + 2, 0.5, 0, 0.8)
    put(img, f["HP_Bar_Pannel.png"], W / 2, 60)
    put(img, f["HP_Bar.png"], W / 2 - f["HP_Bar.png"].size[0] / 2, 60, 0, 0.5, 0.7, 1)
    put(img, boss, 420, 640, sx=0.9)
    return img


def main():
    f = frames_of(os.path.join(DATA, "plumtarn.plist"))
    items = [(n, f[n]) for n in sorted(f)]
    for pl in ("Boss.plist", "Ready_Go.plist"):
        g = frames_of(os.path.join(DATA, pl))
        items += [("%s %s" % (pl.split(".")[0], n), g[n]) for n in sorted(g)]
    for root, _, names in sorted(os.walk(DATA)):
        for n in sorted(names):
            if n.endswith(".png") and n not in ("plumtarn.png", "Boss.png", "Ready_Go.png"):
                items.append(("file " + os.path.relpath(os.path.join(root, n), DATA), Image.open(os.path.join(root, n)).convert("RGBA")))
    contact_sheet(items, os.path.join(BUILD, "contact_sheet.png"))
    bf = frames_of(os.path.join(DATA, "Boss.plist"))
    boss = Image.new("RGBA", (300, 300), (0, 0, 0, 0))
    boss.alpha_composite(bf["BossPart_Body.png"], (50, 60))
    shots = [title(f), level_list(f), game(f, boss)]
    out = Image.new("RGBA", (W * 3 + 40, H), (255, 255, 255, 255))
    for i, s in enumerate(shots):
        out.alpha_composite(s, (i * (W + 20), 0))
    out.convert("RGB").save(os.path.join(BUILD, "screens_mockup.png"))
    print("contact sheet: %d pictures; mock-ups written to build-assets/" % len(items))


if __name__ == "__main__":
    main()
