#!/usr/bin/python3
"""Renders sample texts through the baked .fnt files (as a label would) for review,
and checks that every character of each string table has a glyph."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import BUILD, DATA  # noqa: E402
from PIL import Image  # noqa: E402


def load(path):
    chars, kern, common, page = {}, {}, {}, None
    for line in open(path, encoding="utf-8"):
        tag, _, rest = line.strip().partition(" ")
        kv = dict((k, v.strip('"')) for k, v in re.findall(r'(\w+)=("[^"]*"|\S+)', rest))
        if tag == "char":
            chars[int(kv["id"])] = {k: int(v) for k, v in kv.items()}
        elif tag == "kerning":
            kern[(int(kv["first"]), int(kv["second"]))] = int(kv["amount"])
        elif tag == "common":
            common = {k: int(v) for k, v in kv.items()}
        elif tag == "page":
            page = Image.open(os.path.join(os.path.dirname(path), kv["file"])).convert("RGBA")
    return chars, kern, common, page


def render(fnt, text, bg):
    chars, kern, common, page = load(fnt)
    lines = text.split("\n")
    width = max(sum(chars.get(ord(c), {"xadvance": 0})["xadvance"] for c in ln) for ln in lines) + 20
    out = Image.new("RGBA", (width, common["lineHeight"] * len(lines) + 10), bg)
    for li, ln in enumerate(lines):
        x, prev = 10, None
        for ch in ln:
            g = chars.get(ord(ch))
            if g is None:
                continue
            if prev is not None:
                x += kern.get((prev, ord(ch)), 0)
            if g["width"]:
                gl = page.crop((g["x"], g["y"], g["x"] + g["width"], g["y"] + g["height"]))
                out.alpha_composite(gl, (x + g["xoffset"], 5 + li * common["lineHeight"] + g["yoffset"]))
            x += g["xadvance"]
            prev = ord(ch)
    return out


def table_chars(path):
    s = set()
    for line in open(path, encoding="utf-8"):
        if line.startswith(";") or "=" not in line:
            continue
        s |= set(line.rstrip("\n").split("=", 1)[1].replace("\\n", ""))
    return s


def main():
    ok = True
    shots = []
    for lang, fonts in (("EN", ("berlin_en.fnt", "berlin_en_o.fnt")), ("TC", ("plumtarn_cn.fnt", "plumtarn_cn_o.fnt"))):
        need = table_chars(os.path.join(DATA, lang, "String%s.txt" % lang)) | set("0123456789:/%Boss ")
        sample = []
        for line in open(os.path.join(DATA, lang, "String%s.txt" % lang), encoding="utf-8"):
            if not line.startswith(";"):
                sample.append(line.rstrip("\n").split("=", 1)[1].replace("\\n", "\n"))
        for f in fonts:
            chars = load(os.path.join(DATA, lang, f))[0]
            missing = sorted(c for c in need if ord(c) not in chars)
            if missing:
                ok = False
                print("%s/%s: missing %r" % (lang, f, "".join(missing)))
            for t in ["Score:\n12345  7/30  01:25  Boss"] + sample[:6]:
                shots.append(render(os.path.join(DATA, lang, f), t, (110, 150, 200, 255)))
    h = sum(s.size[1] for s in shots)
    w = max(s.size[0] for s in shots)
    out = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    y = 0
    for s in shots:
        out.alpha_composite(s, (0, y))
        y += s.size[1]
    os.makedirs(BUILD, exist_ok=True)
    out.save(os.path.join(BUILD, "font_samples.png"))
    print("fonts:", "ok" if ok else "MISSING GLYPHS")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
