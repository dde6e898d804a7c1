"""The contact sheet: every generated picture, labelled, on one neutral page."""
from PIL import Image, ImageDraw, ImageFont

from palette import HEX, rgb

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
BG = (222, 224, 231, 255)
INK = tuple(int(v * 255) for v in rgb("ink")) + (255,)
WIDTH = 2400
GAP = 24


def _font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    try:
        return ImageFont.truetype(FONT_DIR + name, size)
    except OSError:
        return ImageFont.load_default()


def nine_slice(img, border, w, h):
    """Stretches img to w x h keeping its 9-slice insets (left, bottom, right, top)."""
    l, b, r, t = border
    W, H = img.size
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    xs = [(0, l, 0, l), (l, W - r, l, w - r), (W - r, W, w - r, w)]
    ys = [(0, t, 0, t), (t, H - b, t, h - b), (H - b, H, h - b, h)]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            if sx1 <= sx0 or sy1 <= sy0 or dx1 <= dx0 or dy1 <= dy0:
                continue
            part = img.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0), Image.BICUBIC)
            out.alpha_composite(part, (dx0, dy0))
    return out


class Sheet:
    def __init__(self):
        self.blocks = []  # (title, [(label, image)], cell height or None)

    def section(self, title, items):
        self.blocks.append((title, items))

    def render(self, path):
        title_f, label_f = _font(30, True), _font(15)
        y = GAP
        placed = []
        for title, items in self.blocks:
            placed.append(("title", title, (GAP, y)))
            y += 46
            x, row_h = GAP, 0
            for label, img in items:
                w = max(img.width, int(label_f.getlength(label)) + 6)
                if x + w > WIDTH - GAP:
                    x, y = GAP, y + row_h + 30
                    row_h = 0
                placed.append(("img", (label, img), (x, y, w)))
                x += w + GAP
                row_h = max(row_h, img.height)
            y += row_h + 30 + GAP
        page = Image.new("RGBA", (WIDTH, y), BG)
        d = ImageDraw.Draw(page)
        for kind, what, pos in placed:
            if kind == "title":
                d.text(pos, what, font=title_f, fill=INK)
                d.line((pos[0], pos[1] + 40, WIDTH - GAP, pos[1] + 40), fill=INK, width=2)
            else:
                label, img = what
                x, yy, w = pos
                page.alpha_composite(img.convert("RGBA"), (x + (w - img.width) // 2, yy))
                tw = label_f.getlength(label)
                d.text((x + (w - tw) / 2, yy + img.height + 6), label, font=label_f, fill=INK)
        page.convert("RGB").save(path, format="PNG", optimize=False, compress_level=9)


def worm(head, body, tail, segments=3):
    """A little worm heading up: the head, segments a quarter unit apart, then the tail."""
    step = int(body.height * 0.34)
    w = max(head.width, body.width)
    length = head.height // 2 + step * (segments + 1) + (tail.height if tail else body.height // 2)
    out = Image.new("RGBA", (w, length + 8), (0, 0, 0, 0))
    cx = w // 2
    hy = head.height // 2
    ys = [hy + step * (k + 1) for k in range(segments)]
    if tail is not None:
        ty = ys[-1] + step
        out.alpha_composite(tail, (cx - tail.width // 2, ty - int(tail.height * 0.35)))
    for y in reversed(ys):
        out.alpha_composite(body, (cx - body.width // 2, y - body.height // 2))
    out.alpha_composite(head, (cx - head.width // 2, hy - head.height // 2))
    return out.crop(out.getbbox())


def swatches(names):
    items = []
    for n in names:
        im = Image.new("RGBA", (96, 64), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        d.rounded_rectangle((2, 2, 93, 61), radius=14, fill=HEX[n], outline=INK, width=3)
        items.append(("%s %s" % (n, HEX[n]), im))
    return items


def thumb(img, size):
    k = size / max(img.width, img.height)
    if k >= 1:
        return img.convert("RGBA")
    return img.convert("RGBA").resize((max(1, int(img.width * k)), max(1, int(img.height * k))), Image.LANCZOS)


def tiled(img, n=2, size=384):
    out = Image.new("RGB", (img.width * n, img.height * n))
    for i in range(n):
        for j in range(n):
            out.paste(img, (i * img.width, j * img.height))
    return out.resize((size, size), Image.LANCZOS).convert("RGBA")
