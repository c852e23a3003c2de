#!/usr/bin/python3
"""Checks that every resource the game names exists with the right shape:
sheet frames, loose textures, fonts and their pages, string keys and their formats,
level tables, sounds, SCML files; and that all content stays under 10 MB."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA  # noqa: E402
from PIL import Image  # noqa: E402

errors = []

SHEET_FRAMES = (
    ["Bird_0%d.png" % i for i in range(1, 7)] + ["bubble_6.png", "bubble_7.png", "bubble_8.png"] +
    ["b_Bird_0%d.png" % i for i in range(1, 7)] + ["b_bubble_6.png", "b_bubble_7.png", "b_bubble_8.png"] +
    ["star.png", "Bird_Bar.png", "Bird_Bar_Pannel.png", "HP_Bar.png", "HP_Bar_Pannel.png",
     "Button_Back_to_Menu.png", "Button_Cancel.png", "Button_Exit.png", "Button_MoreGame.png", "Button_OK.png",
     "Button_Pause.png", "Button_Play.png", "Button_Ranking.png", "Button_Restart.png", "Button_Sound_Off.png",
     "Button_Sound_On.png", "Cloud_01.png", "Cloud_02.png", "Go.png", "Land.png", "Logo.png", "Lose.png",
     "Lose_Bird.png", "Mark_Bird.png", "Mark_Star.png", "Mark_Time.png", "Mask.png", "Mask3.png", "Pause.png",
     "Selet_Bird_01a.png", "Selet_Bird_01b.png", "Selet_Bird_01c.png", "Selet_Bird_02.png", "Sky.png",
     "Stage_Select.png", "Stage_Type_01.png", "Stage_Type_02.png", "Stage_Type_03.png", "Velmora.png",
     "Win.png", "Win_Bird.png"] + ["Tittle_Bird_0%d.png" % i for i in range(1, 7)])
LOOSE = {"Anim_Elect.png": (1000, 32), "Anim_flash.png": (160, 128), "vr_slider_bg.png": None,
         "vr_slider.png": None, "Stage_Type_01.png": None, "Stage_Type_02.png": None, "Stage_Type_03.png": None}
SOUNDS = ["bird01.mp3", "bird02.mp3", "bird03.mp3", "click.mp3", "game-fail.mp3", "game-win.mp3",
          "main_music.mp3", "game_scene_bg.mp3"]
FONTS = {"EN": ["berlin_en.fnt", "berlin_en_o.fnt"], "TC": ["plumtarn_cn.fnt", "plumtarn_cn_o.fnt"]}
# key -> (conversions the callers pass, buffer bytes, sample arguments at their largest)
KEYS = {"StageNumber": ("d", 128, (50,)), "StageMsg": ("", 128, ()), "target1": ("d", 128, (999,)),
        "target2": ("", 128, ()), "target3": ("dd", 128, (99, 59)), "target4": ("", 128, ()),
        "target5": ("d", 128, (99,)), "HighScore": ("", 128 - 16, ()), "scoreTitle": ("", 50 - 14, ()),
        "MsgExit": ("", 1024, ()), "msg_moregames": ("", 1024, ())}
# Play's help, hints and burst feedback (plain texts have no buffer of their own; 1024 stands for none).
KEYS.update({k: ("", 1024, ()) for k in (
    "HelpDrag", "HelpStars", "HelpTimed", "HelpBoss", "HelpStarBoss", "HelpGauge", "HelpStuckKeys", "HelpStuckDevice",
    "HintShakeKeys", "HintShakeDevice", "HelpAgain", "PraiseGood", "PraiseBetter", "PraiseBest")})
KEYS.update({"BurstScore": ("d", 32, (9990,)), "BurstBonus": ("dd", 32, (9990, 99)), "GaugeLimit": ("d", 32, (300,))})
LOOSE.update({"Help_Hand.png": (80, 96), "Help_Panel.png": (64, 64), "Button_Help.png": (72, 72),
              "Bird_Bar_Limit.png": (16, 36)})
SOUNDS += ["link%02d.mp3" % n for n in range(1, 11)]


def plist_frames(path):
    txt = open(path, encoding="utf-8").read()
    tex = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)", txt).group(1)
    size = tuple(map(int, re.search(r"<key>size</key>\s*<string>\{(\d+),(\d+)\}", txt).groups()))
    im = Image.open(os.path.join(os.path.dirname(path), tex))
    if im.size != size:
        errors.append("%s: size %s but texture is %s" % (path, size, im.size))
    if max(size) > 2048:
        errors.append("%s: texture larger than 2048" % path)
    frames = {}
    for name, x, y, w, h in re.findall(r"<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*"
                                       r"<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>", txt):
        x, y, w, h = map(int, (x, y, w, h))
        if x + w > size[0] or y + h > size[1]:
            errors.append("%s: frame %s outside the texture" % (path, name))
        frames[name] = (w, h)
    if "<true/>" in txt:
        errors.append("%s: rotated frames" % path)
    return frames


def check_fonts():
    for lang, fonts in FONTS.items():
        for f in fonts:
            path = os.path.join(DATA, lang, f)
            if not os.path.exists(path):
                errors.append("missing %s/%s" % (lang, f))
                continue
            txt = open(path, encoding="utf-8").read()
            for tag in ("info", "common", "page", "chars", "char", "kernings"):
                if not re.search(r"^%s " % tag, txt, re.M):
                    errors.append("%s: no %s line" % (f, tag))
            for page in re.findall(r'^page id=\d+ file="([^"]+)"', txt, re.M):
                if not os.path.exists(os.path.join(DATA, lang, page)):
                    errors.append("%s: page %s missing" % (f, page))


def check_strings():
    for lang in ("EN", "TC"):
        path = os.path.join(DATA, lang, "String%s.txt" % lang)
        raw = open(path, "rb").read()
        if b"\r" in raw:
            errors.append("%s: carriage return" % path)
        raw.decode("utf-8")
        table = {}
        for line in raw.decode("utf-8").split("\n"):
            line = line.replace("\\n", "\n").replace("/n", "\n")
            if not line or line.startswith(";") or len(line.encode()) < 3 or "=" not in line:
                continue
            k, v = line.split("=", 1)
            if v.startswith('"'):
                v = v[1:]
            if v.endswith('"'):
                v = v[:-1]
            table.setdefault(k.lower(), (k, v))
        for key, (conv, buf, args) in KEYS.items():
            if key.lower() not in table:
                errors.append("String%s.txt: key %s missing" % (lang, key))
                continue
            v = table[key.lower()][1]
            found = "".join(m[-1] for m in re.findall(r"%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%]", v) if m != "%%")
            if found != conv:
                errors.append("String%s.txt: %s takes %r, callers pass %r" % (lang, key, found, conv))
                continue
            out = (v % args) if conv else v
            if len(out.encode("utf-8")) + 1 > buf:
                errors.append("String%s.txt: %s is %d bytes formatted, buffer %d" % (lang, key, len(out.encode()), buf))


def main():
    frames = plist_frames(os.path.join(DATA, "plumtarn.plist"))
    for n in SHEET_FRAMES:
        if n not in frames:
            errors.append("plumtarn.plist: frame %s missing" % n)
    for n in SHEET_FRAMES[:18]:
        if n in frames and frames[n] != (96, 96):
            errors.append("%s is %s, birds are 96 x 96" % (n, frames[n]))
    for n, size in LOOSE.items():
        p = os.path.join(DATA, n)
        if not os.path.exists(p):
            errors.append("missing %s" % n)
        elif size and Image.open(p).size != size:
            errors.append("%s is %s, want %s" % (n, Image.open(p).size, size))
    for n in SOUNDS:
        p = os.path.join(DATA, n)
        if not os.path.exists(p) or open(p, "rb").read(3) not in (b"ID3",) and open(p, "rb").read(2)[0] != 0xFF:
            errors.append("sound %s missing or not MP3" % n)
    for n in ["level.csv"] + ["star_lv%d.csv" % i for i in
                              (2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 47, 49)]:
        if not os.path.exists(os.path.join(DATA, n)):
            errors.append("missing %s" % n)
    for scml, plist in (("Boss.SCML", "Boss.plist"), ("Ready_Go.scml", "Ready_Go.plist")):
        fr = plist_frames(os.path.join(DATA, plist))
        for name in re.findall(r'<file [^>]*name="([^"]+)"', open(os.path.join(DATA, scml), encoding="utf-8").read()):
            if name not in fr:
                errors.append("%s: %s not in %s" % (scml, name, plist))
    check_fonts()
    check_strings()
    total = 0
    for root, _, names in os.walk(DATA):
        for n in names:
            total += os.path.getsize(os.path.join(root, n))
    if total >= 10 * 1024 * 1024:
        errors.append("content is %d bytes, over 10 MB" % total)
    for e in errors:
        print("FAIL:", e)
    print("content: %s, %.2f MB in resources/Data" % ("ok" if not errors else "%d problems" % len(errors),
                                                     total / 1048576.0))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
