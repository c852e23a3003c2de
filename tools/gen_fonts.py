#!/usr/bin/python3
"""Bakes Plumtarn's bitmap fonts (AngelCode BMFont text format) with their page PNGs.

EN: berlin_en.fnt (plain) and berlin_en_o.fnt (outlined) from Comic Neue Bold, holding ASCII and every
other character of StringEN.txt.
TC: plumtarn_cn.fnt and plumtarn_cn_o.fnt from WenQuanYi Micro Hei, holding every
character of StringTC.txt plus digits and ASCII.
Glyphs are white so labels can be tinted; the outlined faces carry a dark rim that
keeps them readable on light boxes and the sky.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA, FONT_BOLD, FONT_CJK, pack, save_png  # noqa: E402
import gen_strings  # noqa: E402
from PIL import Image, ImageDraw, ImageFilter, ImageFont  # noqa: E402

SIZE = 40
ASCII = [chr(c) for c in range(32, 127)]
OUTLINE = (52, 34, 46)


def glyph_image(font, ch, outline):
    pad = 4 if outline else 2
    stroke = 3 if outline else 0
    l, t, r, b = font.getbbox(ch, stroke_width=stroke, anchor="ls")
    w, h = max(1, r - l + pad * 2), max(1, b - t + pad * 2)
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    origin = (pad - l, pad - t)
    if outline:
        d.text(origin, ch, font=font, fill=OUTLINE + (255,), anchor="ls", stroke_width=stroke,
               stroke_fill=OUTLINE + (255,))
        d.text(origin, ch, font=font, fill=(255, 255, 255, 255), anchor="ls")
    else:
        # a faint drop shadow lifts plain text off busy backgrounds
        sh = Image.new("L", (w, h), 0)
        ImageDraw.Draw(sh).text((origin[0] + 1, origin[1] + 2), ch, font=font, fill=110, anchor="ls")
        sh = sh.filter(ImageFilter.GaussianBlur(0.8))
        shadow = Image.new("RGBA", (w, h), (30, 20, 40, 0))
        shadow.putalpha(sh)
        im.alpha_composite(shadow)
        d.text(origin, ch, font=font, fill=(255, 255, 255, 255), anchor="ls")
    # offsets relative to the label's line top; glyph origin sits on the baseline
    return im, l - pad, t - pad


def bake(path_fnt, face_name, font_path, chars, outline, kerning):
    font = ImageFont.truetype(font_path, SIZE)
    ascent, descent = font.getmetrics()
    line_h = ascent + descent + (4 if outline else 2)
    base = ascent + (2 if outline else 1)
    glyphs = {}
    info = {}
    for ch in chars:
        if ch == " ":
            continue
        im, xo, yo = glyph_image(font, ch, outline)
        key = "%06d" % ord(ch)
        glyphs[key] = im
        info[ch] = (xo, yo)
    page, rects = pack(glyphs, max_w=2048, pad=2)
    page_name = os.path.splitext(os.path.basename(path_fnt))[0] + ".png"
    save_png(page, os.path.join(os.path.dirname(path_fnt), page_name))
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=2,2 outline=%d' % (face_name, SIZE, 3 if outline else 0),
             "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 "
             "greenChnl=0 blueChnl=0" % (line_h, base, page.size[0], page.size[1]),
             'page id=0 file="%s"' % page_name]
    ordered = sorted(set(chars), key=ord)
    lines.append("chars count=%d" % len(ordered))
    for ch in ordered:
        adv = int(round(font.getlength(ch))) + (2 if outline else 0)
        if ch == " ":
            lines.append("char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15" % adv)
            continue
        x, y, w, h = rects["%06d" % ord(ch)]
        xo, yo = info[ch]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, w, h, xo, base + yo, adv))
    kerns = []
    if kerning:
        alnum = [c for c in ordered if c.isalnum() or c in ".,'"]
        for a in alnum:
            la = font.getlength(a)
            for b in alnum:
                k = int(round(font.getlength(a + b) - la - font.getlength(b)))
                if k:
                    kerns.append((ord(a), ord(b), k))
    lines.append("kernings count=%d" % len(kerns))
    for a, b, k in kerns:
        lines.append("kerning first=%d second=%d amount=%d" % (a, b, k))
    with open(path_fnt, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(ordered), page.size, len(kerns)


def main():
    en = os.path.join(DATA, "EN")
    tc = os.path.join(DATA, "TC")
    os.makedirs(en, exist_ok=True)
    os.makedirs(tc, exist_ok=True)
    en_chars = sorted(set(ASCII) | set(gen_strings.en_text()) | set("©·…"), key=ord)
    en_chars = [c for c in en_chars if c not in "\n"]
    tc_chars = sorted(set(ASCII) | set(gen_strings.tc_text()) | set("：，。！？、（）「」…—·"), key=ord)
    tc_chars = [c for c in tc_chars if c not in "\n"]
    for name, face, path, chars, outline, kern in (
            ("EN/berlin_en.fnt", "Comic Neue", FONT_BOLD, en_chars, False, True),
            ("EN/berlin_en_o.fnt", "Comic Neue", FONT_BOLD, en_chars, True, True),
            ("TC/plumtarn_cn.fnt", "WenQuanYi Micro Hei", FONT_CJK, tc_chars, False, False),
            ("TC/plumtarn_cn_o.fnt", "WenQuanYi Micro Hei", FONT_CJK, tc_chars, True, False)):
        n, size, k = bake(os.path.join(DATA, name), face, path, chars, outline, kern)
        print("%s: %d chars, page %dx%d, %d kernings" % (name, n, size[0], size[1], k))


if __name__ == "__main__":
    main()
