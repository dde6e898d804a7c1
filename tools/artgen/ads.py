"""The stand-in advertisement cards (Ads/AdCard_<creative>_<lang>.jpg): full-screen house ads
for the game's own modes, one picture per creative, its texts set in English and Russian.

The scene of a creative is drawn once (a worker job); the texts are set on it for each
language when the files are written, with the game's own font from content/Fonts.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import icons
import skins
import ui
from canvas import Canvas, circle, ellipse, rrect, spot, vgrad
from palette import INK, WHITE, rgb

W, H = 720, 1280
LANGS = ("en", "ru")
FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "Fonts",
                    "DejaVuSans-Bold.ttf")

# creative -> background colours and the texts (headline, tagline, call to action) per language
CREATIVES = {
    "WormRush": {
        "top": "#3FAAF5", "bottom": "#1E6CC8", "cta": "green",
        "en": ("WORM RUSH", "Eat. Grow. Rule the arena!", "PLAY NOW"),
        "ru": ("ГОНКА ЧЕРВЕЙ", "Ешь. Расти. Правь ареной!", "ИГРАТЬ"),
    },
    "ChestHunt": {
        "top": "#9D61E8", "bottom": "#3B2E86", "cta": "gold",
        "en": ("CHEST HUNT", "Open chests, win coins and skins!", "OPEN NOW"),
        "ru": ("ОХОТА ЗА СУНДУКАМИ", "Открывай сундуки, выигрывай монеты и скины!", "ОТКРЫТЬ"),
    },
    "SkinParade": {
        "top": "#FF74AC", "bottom": "#D13F7E", "cta": "blue",
        "en": ("SKIN PARADE", "Dress your worm in style!", "GET SKINS"),
        "ru": ("ПАРАД СКИНОВ", "Наряди своего червя!", "К СКИНАМ"),
    },
}


def _skin(uid):
    return next(s for s in skins.SKINS if s["UID"] == uid)


def _worm(cv, skin, pts, scale=1.0):
    """A worm along pts (head first), drawn tail to head so the head sits on top."""
    body = skins.draw_body(skin)
    head = skins.draw_head(skin)
    if scale != 1.0:
        body = body.resize((int(body.width * scale), int(body.height * scale)), Image.LANCZOS)
        head = head.resize((int(head.width * scale), int(head.height * scale)), Image.LANCZOS)
    for x, y in reversed(pts[1:]):
        cv.stamp(body, x - body.width / 2, y - body.height / 2)
    x, y = pts[0]
    cv.stamp(head, x - head.width / 2, y - head.height / 2)


def _wave(x0, y0, n, step, amp, phase):
    return [(x0 - i * step, y0 + amp * math.sin(phase + i * 0.55)) for i in range(n)]


def _backdrop(c):
    cv = Canvas(W, H, ss=2)
    X, Y = cv.xy
    cv.fill(rrect(X, Y, W / 2, H / 2, W + 8, H + 8, 0), vgrad(Y, 0, H, rgb(c["top"]), rgb(c["bottom"])))
    # soft confetti of light dots
    rng = np.random.RandomState(sum(map(ord, c["top"])))
    for _ in range(26):
        x, y, r = rng.uniform(0, W), rng.uniform(260, H - 260), rng.uniform(6, 18)
        cv.fill(circle(X, Y, x, y, r), WHITE, alpha=0.14)
    spot(cv, W / 2, H * 0.52, 330, rgb("#FFF2A8"), alpha=0.35)
    return cv


def worm_rush():
    cv = _backdrop(CREATIVES["WormRush"])
    X, Y = cv.xy
    for k in range(9):
        icons.draw(cv, "dot", 90 + k * 70, 860 + 40 * math.sin(k), 14, drop=False)
    _worm(cv, _skin("7"), _wave(300, 560, 9, 52, 30, 1.2), 0.8)
    _worm(cv, _skin("1"), _wave(560, 720, 12, 62, 46, 0.0), 1.1)
    icons.draw(cv, "bolt", 600, 470, 52)
    icons.draw(cv, "trophy", 130, 420, 60)
    return cv.image()


def chest_hunt():
    cv = _backdrop(CREATIVES["ChestHunt"])
    chest = ui.chest("Epic", True)
    big = chest.resize((chest.width * 2, chest.height * 2), Image.LANCZOS)
    cv.stamp(big, W / 2 - big.width / 2, 520)
    for x, y, s in ((170, 540, 44), (560, 500, 52), (620, 700, 36), (110, 760, 34), (360, 480, 40)):
        icons.draw(cv, "coin", x, y, s)
    icons.draw(cv, "sparkle", 250, 470, 30, ow=0, drop=False)
    icons.draw(cv, "sparkle", 520, 620, 24, ow=0, drop=False)
    _worm(cv, _skin("10"), _wave(640, 1000, 8, 50, 18, 0.4), 0.75)
    return cv.image()


def skin_parade():
    cv = _backdrop(CREATIVES["SkinParade"])
    X, Y = cv.xy
    for i, uid in enumerate(("2", "8", "11", "12")):
        cx = 130 + i * 155
        cy = 640 + (40 if i % 2 else -20)
        cv.fill(ellipse(X, Y, cx, cy + 150, 70, 16), INK, alpha=0.18, soft=6)
        pts = [(cx, cy - 60 + k * 48) for k in range(5)]
        _worm(cv, _skin(uid), pts, 0.85)
    icons.draw(cv, "crown", W / 2, 430, 58)
    icons.draw(cv, "star", 120, 420, 36)
    icons.draw(cv, "star", 600, 420, 36)
    return cv.image()


SCENES = {"WormRush": worm_rush, "ChestHunt": chest_hunt, "SkinParade": skin_parade}


def jobs():
    """(creative, function) for every card scene, in a fixed order."""
    return [(name, SCENES[name]) for name in sorted(SCENES)]


def _font(size):
    return ImageFont.truetype(FONT, size)


def _fit(draw, text, width, size, min_size):
    while size > min_size and draw.textlength(text, font=_font(size)) > width:
        size -= 2
    return _font(size)


def _wrap(draw, text, font, width):
    lines, line = [], ""
    for word in text.split():
        trial = (line + " " + word).strip()
        if line and draw.textlength(trial, font=font) > width:
            lines.append(line)
            line = word
        else:
            line = trial
    return lines + ([line] if line else [])


def _pill(img, cx, cy, w, h, face):
    cv = Canvas(w + 40, h + 40)
    ui._slab(cv, 20, 20, w + 20, h + 20, h / 2 - 4, rgb(face), rgb(face + "_dark"), 12)
    pill = cv.image()
    img.alpha_composite(pill, (int(cx - pill.width / 2), int(cy - pill.height / 2)))


def card(scene, creative, lang):
    """The finished card of a creative in a language (RGB)."""
    c = CREATIVES[creative]
    head, tag, cta = c[lang]
    img = scene.copy()
    draw = ImageDraw.Draw(img)
    ink = tuple(int(v * 255) for v in INK)
    f = _fit(draw, head, W - 80, 92, 40)
    draw.text((W / 2, 190), head, font=f, fill=(255, 255, 255), anchor="mm", stroke_width=7, stroke_fill=ink)
    tf = _font(44)
    for i, line in enumerate(_wrap(draw, tag, tf, W - 120)):
        draw.text((W / 2, 300 + i * 56), line, font=tf, fill=(255, 247, 232), anchor="mm",
                  stroke_width=4, stroke_fill=ink)
    _pill(img, W / 2, 1120, 460, 130, c["cta"])
    draw = ImageDraw.Draw(img)
    cf = _fit(draw, cta, 400, 56, 30)
    draw.text((W / 2, 1110), cta, font=cf, fill=(255, 255, 255), anchor="mm", stroke_width=4, stroke_fill=ink)
    return img.convert("RGB")
