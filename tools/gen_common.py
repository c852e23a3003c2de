"""Shared helpers for Plumtarn's content generators: drawing, packing, plist output.

Everything here is deterministic: no randomness without a fixed seed, no timestamps
in any written file.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
DATA = os.path.join(ROOT, "resources", "Data")
BUILD = os.path.join(ROOT, "build-assets")

SS = 4  # supersampling factor: shapes are drawn 4x larger and filtered down

FONT_BOLD = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
FONT_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


# ---------------------------------------------------------------- colours

def mix(a, b, t):
    """Blend colour a towards b by t (0..1); keeps a's alpha when b has none."""
    out = [int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3)]
    if len(a) == 4:
        out.append(a[3])
    return tuple(out)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
INK = (58, 40, 52)        # soft outline colour used across the set
CREAM = (255, 246, 222)


# ---------------------------------------------------------------- canvases

class Canvas:
    """An RGBA picture drawn at SS x its final size."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))

    def s(self, v):
        return v * SS

    def box(self, x0, y0, x1, y1):
        return [x0 * SS, y0 * SS, x1 * SS, y1 * SS]

    def pts(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    def mask(self):
        return Image.new("L", self.img.size, 0)

    def fill_mask(self, m, fill):
        """Paint fill (a colour or an RGBA image of canvas size) through mask m."""
        if isinstance(fill, Image.Image):
            layer = fill.copy()
            a = layer.getchannel("A")
            from PIL import ImageChops
            layer.putalpha(ImageChops.multiply(a, m))
        else:
            layer = Image.new("RGBA", self.img.size, rgba(fill[:3], 255))
            if len(fill) == 4 and fill[3] != 255:
                m = m.point(lambda v, k=fill[3]: v * k // 255)
            layer.putalpha(m)
        self.img.alpha_composite(layer)

    # shape helpers: each builds a mask and paints it
    def ellipse(self, b, fill, outline=None, width=0):
        if outline is not None and width:
            m = self.mask()
            ImageDraw.Draw(m).ellipse(self.box(b[0] - width, b[1] - width, b[2] + width, b[3] + width), fill=255)
            self.fill_mask(m, outline)
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self.box(*b), fill=255)
        self.fill_mask(m, fill)
        return m

    def rrect(self, b, r, fill, outline=None, width=0):
        if outline is not None and width:
            m = self.mask()
            ImageDraw.Draw(m).rounded_rectangle(self.box(b[0] - width, b[1] - width, b[2] + width, b[3] + width),
                                                radius=(r + width) * SS, fill=255)
            self.fill_mask(m, outline)
        m = self.mask()
        ImageDraw.Draw(m).rounded_rectangle(self.box(*b), radius=r * SS, fill=255)
        self.fill_mask(m, fill)
        return m

    def poly(self, pts, fill, outline=None, width=0):
        m = self.mask()
        ImageDraw.Draw(m).polygon(self.pts(pts), fill=255)
        if outline is not None and width:
            om = dilate(m, width * SS)
            self.fill_mask(om, outline)
        self.fill_mask(m, fill)
        return m

    def line(self, pts, fill, width, joint="curve"):
        m = self.mask()
        d = ImageDraw.Draw(m)
        d.line(self.pts(pts), fill=255, width=int(width * SS), joint=joint)
        r = width * SS / 2.0
        for x, y in self.pts([pts[0], pts[-1]]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        self.fill_mask(m, fill)
        return m

    def arc(self, b, start, end, fill, width):
        m = self.mask()
        ImageDraw.Draw(m).arc(self.box(*b), start, end, fill=255, width=int(width * SS))
        self.fill_mask(m, fill)
        return m

    def text(self, xy, txt, size, fill, outline=None, stroke=0, font=FONT_BOLD, anchor="mm"):
        f = ImageFont.truetype(font, int(size * SS))
        m = self.mask()
        if outline is not None and stroke:
            ImageDraw.Draw(m).text((xy[0] * SS, xy[1] * SS), txt, font=f, fill=255, anchor=anchor,
                                   stroke_width=int(stroke * SS), stroke_fill=255)
            self.fill_mask(m, outline)
            m = self.mask()
        ImageDraw.Draw(m).text((xy[0] * SS, xy[1] * SS), txt, font=f, fill=255, anchor=anchor)
        self.fill_mask(m, fill)
        return m

    def shade(self, m, light_xy, radius, strength=0.45, dark=0.18):
        """Soft radial light inside mask m: lighter near light_xy, a touch darker far away."""
        g = radial(self.img.size, (light_xy[0] * SS, light_xy[1] * SS), radius * SS)
        from PIL import ImageChops
        hi = Image.new("RGBA", self.img.size, (255, 255, 255, 0))
        hi.putalpha(ImageChops.multiply(g.point(lambda v: int(v * strength)), m))
        lo = Image.new("RGBA", self.img.size, (20, 10, 40, 0))
        lo.putalpha(ImageChops.multiply(g.point(lambda v: int((255 - v) * dark)), m))
        self.img.alpha_composite(lo)
        self.img.alpha_composite(hi)

    def vgrad(self, m, top, bottom):
        g = Image.linear_gradient("L").resize(self.img.size)
        col = Image.composite(Image.new("RGBA", self.img.size, rgba(bottom)),
                              Image.new("RGBA", self.img.size, rgba(top)), g)
        self.fill_mask(m, col)

    def paste(self, other, x, y):
        """Alpha-composite another Canvas at (x, y) final-pixel offset."""
        self.img.alpha_composite(other.img, (int(x * SS), int(y * SS)))

    def done(self):
        return downsample(self.img, (self.w, self.h))


def dilate(m, r):
    """Grow a mask by about r pixels (blur + threshold is far cheaper than a max filter)."""
    if r <= 0:
        return m
    b = m.filter(ImageFilter.GaussianBlur(r / 2.0))
    return b.point(lambda v: 255 if v > 8 else int(v * 255 / 8))


def radial(size, c, r):
    """L image: 255 at c falling to 0 at distance r."""
    base = Image.radial_gradient("L")  # 256x256, 0 at centre, 255 at the rim (radius 128)
    base = base.point(lambda v: max(0, 255 - v * 2) if v < 128 else 0)
    d = int(r * 2)
    g = base.resize((max(1, d), max(1, d)), Image.BILINEAR)
    out = Image.new("L", size, 0)
    out.paste(g, (int(c[0] - r), int(c[1] - r)))
    return out


def downsample(img, size):
    """Filter down with premultiplied alpha so edges do not pick up dark fringes."""
    p = img.convert("RGBa").resize(size, Image.LANCZOS)
    return p.convert("RGBA")


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------- packing

def pack(images, max_w=2048, pad=2):
    """Shelf-pack name -> Image. Returns (sheet, {name: (x, y, w, h)}).

    Sorted by height then name so the layout only depends on the inputs.
    """
    order = sorted(images.items(), key=lambda kv: (-kv[1].size[1], -kv[1].size[0], kv[0]))
    for w in (256, 512, 1024, 2048):
        if w > max_w:
            break
        if any(im.size[0] + pad * 2 > w for _, im in order):
            continue
        x = y = pad
        shelf = 0
        rects = {}
        for name, im in order:
            iw, ih = im.size
            if x + iw + pad > w:
                x = pad
                y += shelf + pad
                shelf = 0
            rects[name] = (x, y, iw, ih)
            x += iw + pad
            shelf = max(shelf, ih)
        total_h = y + shelf + pad
        h = 64
        while h < total_h:
            h *= 2
        if h <= w * 2 and h <= max_w:
            break
    else:
        raise SystemExit("pictures do not fit into %d x %d" % (max_w, max_w))
    if h > max_w:
        raise SystemExit("pictures do not fit into %d x %d" % (max_w, max_w))
    sheet = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for name, im in order:
        x, y, iw, ih = rects[name]
        sheet.paste(im, (x, y))
    return sheet, rects


def write_plist(path, texture, size, rects):
    """Sprite sheet description in the common format 2 that packing tools write."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '    <dict>', '        <key>frames</key>', '        <dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += ['            <key>%s</key>' % name,
                '            <dict>',
                '                <key>frame</key>',
                '                <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '                <key>offset</key>',
                '                <string>{0,0}</string>',
                '                <key>rotated</key>',
                '                <false/>',
                '                <key>sourceColorRect</key>',
                '                <string>{{0,0},{%d,%d}}</string>' % (w, h),
                '                <key>sourceSize</key>',
                '                <string>{%d,%d}</string>' % (w, h),
                '            </dict>']
    out += ['        </dict>',
            '        <key>metadata</key>',
            '        <dict>',
            '            <key>format</key>',
            '            <integer>2</integer>',
            '            <key>realTextureFileName</key>',
            '            <string>%s</string>' % texture,
            '            <key>size</key>',
            '            <string>{%d,%d}</string>' % size,
            '            <key>textureFileName</key>',
            '            <string>%s</string>' % texture,
            '        </dict>',
            '    </dict>',
            '</plist>', '']
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


def save_png(img, path):
    """PNG without time or text chunks, so reruns give identical bytes."""
    img.save(path, "PNG", optimize=True)


def contact_sheet(items, path, cols=8, cell=200):
    """items: list of (label, Image). Checkerboard behind each so alpha shows."""
    rows = (len(items) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell, rows * (cell + 18)), (250, 250, 250, 255))
    d = ImageDraw.Draw(sheet)
    f = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    for i, (label, im) in enumerate(items):
        cx, cy = (i % cols) * cell, (i // cols) * (cell + 18)
        chk = Image.new("RGBA", (cell - 8, cell - 8), (200, 200, 200, 255))
        cd = ImageDraw.Draw(chk)
        for yy in range(0, cell, 12):
            for xx in range(0, cell, 12):
                if (xx // 12 + yy // 12) % 2:
                    cd.rectangle([xx, yy, xx + 11, yy + 11], fill=(235, 235, 235, 255))
        t = im.copy()
        t.thumbnail((cell - 8, cell - 8))
        chk.alpha_composite(t, ((cell - 8 - t.size[0]) // 2, (cell - 8 - t.size[1]) // 2))
        sheet.alpha_composite(chk, (cx + 4, cy + 4))
        d.text((cx + 4, cy + cell - 2), "%s %dx%d" % (label, im.size[0], im.size[1]), fill=(0, 0, 0, 255), font=f)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sheet.convert("RGB").save(path, "PNG")
