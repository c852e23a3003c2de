#!/usr/bin/python3
"""Checks both SCML files against their sheets and renders a strip of poses for review.

Poses follow the game's playback: mainline keys pick timeline keys, values tween
linearly, angles by the key's spin, y points up, pivots are fractions from bottom-left.
"""
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import BUILD, DATA  # noqa: E402
from PIL import Image  # noqa: E402

errors = []


def frames_of(plist):
    txt = open(plist, encoding="utf-8").read()
    sheet = Image.open(os.path.join(DATA, re.search(r"<key>textureFileName</key>\s*<string>([^<]+)", txt).group(1)))
    out = {}
    for name, x, y, w, h in re.findall(r"<key>([^<]+\.png)</key>\s*<dict>\s*<key>frame</key>\s*"
                                       r"<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>", txt):
        x, y, w, h = map(int, (x, y, w, h))
        out[name] = sheet.crop((x, y, x + w, y + h)).convert("RGBA")
    return out


def check_children(path):
    raw = open(path, encoding="utf-8").read()
    for tag in ("folder", "entity"):
        for m in re.finditer(r"<%s[^>]*>(.*?)</%s>" % (tag, tag), raw, re.S):
            if re.search(r">\s+<", "<x>" + m.group(1)[:0] + "</x>"):
                pass
    # whitespace between direct children of folder/entity would count as empty records
    for m in re.finditer(r"</(file|animation)>\s+<|/>\s+<file", raw):
        if m.group(0).strip() != m.group(0).replace(" ", "").replace("\n", ""):
            errors.append("%s: whitespace between %s records" % (os.path.basename(path), m.group(1) or "file"))


def pose(anim, t):
    main = anim.find("mainline")
    keys = main.findall("key")
    tls = anim.findall("timeline")
    length = float(anim.get("length"))
    looping = anim.get("looping") != "false"
    times = [float(k.get("time", 0)) for k in keys]
    cur = max(i for i, kt in enumerate(times) if kt <= t)
    nxt = cur + 1 if cur < len(keys) - 1 else (0 if looping else cur)
    ta = times[cur]
    tb = length if nxt == 0 else times[nxt]
    f = 0 if tb == ta else (t - ta) / (tb - ta)
    out = []
    for ra, rb in zip(keys[cur].findall("object_ref"), keys[nxt].findall("object_ref")):
        ka = tls[int(ra.get("timeline"))].findall("key")[int(ra.get("key"))]
        kb = tls[int(rb.get("timeline"))].findall("key")[int(rb.get("key"))]
        oa, ob = ka.find("object"), kb.find("object")
        g = lambda o, n, d: float(o.get(n, d))  # noqa: E731
        lerp = lambda n, d: g(oa, n, d) + f * (g(ob, n, d) - g(oa, n, d))  # noqa: E731
        delta = g(ob, "angle", 0) - g(oa, "angle", 0)
        ccw = ka.get("spin") != "-1"
        if ccw and delta < 0:
            delta += 360
        if not ccw and delta > 0:
            delta -= 360
        out.append(dict(folder=int(oa.get("folder", 0)), file=int(oa.get("file", 0)), x=lerp("x", 0),
                        y=lerp("y", 0), angle=g(oa, "angle", 0) + f * delta, sx=lerp("scale_x", 1),
                        sy=lerp("scale_y", 1), a=lerp("a", 1), px=g(oa, "pivot_x", 0), py=g(oa, "pivot_y", 1)))
    return out


def render(files, frames, objs, size=420, scale=1.0):
    img = Image.new("RGBA", (size, size), (120, 170, 220, 255))
    for o in objs:
        pic = frames.get(files[o["folder"]][o["file"]])
        if pic is None or o["a"] <= 0.01:
            continue
        w, h = pic.size
        p = pic.resize((max(1, int(w * abs(o["sx"]) * scale)), max(1, int(h * abs(o["sy"]) * scale))))
        pw, ph = p.size
        # rotate about the pivot: pad so the pivot is the centre, rotate, then place
        pxp, pyp = o["px"] * pw, (1 - o["py"]) * ph
        half = int(math.hypot(max(pxp, pw - pxp), max(pyp, ph - pyp))) + 2
        canvas = Image.new("RGBA", (half * 2, half * 2), (0, 0, 0, 0))
        canvas.alpha_composite(p, (int(half - pxp), int(half - pyp)))
        canvas = canvas.rotate(o["angle"], resample=Image.BICUBIC)
        if o["a"] < 1:
            al = canvas.getchannel("A").point(lambda v, k=o["a"]: int(v * k))
            canvas.putalpha(al)
        cx, cy = size / 2 + o["x"] * scale, size / 2 - o["y"] * scale
        img.alpha_composite(canvas, (int(cx - half), int(cy - half)))
    return img


def main():
    shots = []
    for scml, plist, entity, want in (("Boss.SCML", "Boss.plist", "Boss", {"Move": (True, None), "Hurt": (False, 500)}),
                                      ("Ready_Go.scml", "Ready_Go.plist", "Ready_Go", {"Ready": (False, 1300)})):
        path = os.path.join(DATA, scml)
        frames = frames_of(os.path.join(DATA, plist))
        main_frames = frames_of(os.path.join(DATA, "plumtarn.plist"))
        check_children(path)
        root = ET.parse(path).getroot()
        files = [[f.get("name") for f in fo.findall("file")] for fo in root.findall("folder")]
        for fo in files:
            for n in fo:
                if n not in frames:
                    errors.append("%s: image %s not in %s" % (scml, n, plist))
                if n in main_frames:
                    errors.append("%s: image %s clashes with a plumtarn.plist frame" % (scml, n))
        ent = root.find("entity")
        if ent.get("name") != entity:
            errors.append("%s: entity %r" % (scml, ent.get("name")))
        anims = {a.get("name"): a for a in ent.findall("animation")}
        for name, (loop, length) in want.items():
            a = anims.get(name)
            if a is None:
                errors.append("%s: no animation %s" % (scml, name))
                continue
            if (a.get("looping") != "false") != loop:
                errors.append("%s: %s looping flag" % (scml, name))
            if length and abs(float(a.get("length")) - length) > 100:
                errors.append("%s: %s lasts %s ms" % (scml, name, a.get("length")))
            if ent.findall("animation")[0].get("name") != list(want)[0]:
                errors.append("%s: first animation should be %s" % (scml, list(want)[0]))
            L = float(a.get("length"))
            for k in range(8):
                t = L * k / 8.0
                shots.append(render(files, frames, pose(a, t), 300 if scml == "Boss.SCML" else 460))
    os.makedirs(BUILD, exist_ok=True)
    w = 8 * max(s.size[0] for s in shots)
    rows = [shots[i:i + 8] for i in range(0, len(shots), 8)]
    out = Image.new("RGBA", (w, sum(r[0].size[1] for r in rows)), (255, 255, 255, 255))
    y = 0
    for r in rows:
        x = 0
        for s in r:
            out.alpha_composite(s, (x, y))
            x += s.size[0]
        y += r[0].size[1]
    out.save(os.path.join(BUILD, "anim_preview.png"))
    for e in errors:
        print("FAIL:", e)
    print("animations:", "ok" if not errors else "%d problems" % len(errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
