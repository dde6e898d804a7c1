"""Worm skins: head, body segment and tail sprites for every skin UID.

Geometry the game relies on:
- every sprite's up (+Y, the top of the image) is the direction the worm travels;
- a body segment is a disc BODY_R px in radius on a BODY px square drawn at PPU, so the
  sprite is 1 x 1 world unit at worm scale 1;
- segments follow each other a quarter of their size apart and each one draws under the
  one ahead of it, so only a crescent at the bottom of every disc shows. Patterns meant
  to read along the body (bands, spots) therefore sit in that crescent.

To add a skin, append a dict to SKINS (see README.md).
"""
import math
import random

import numpy as np

from canvas import SS, Canvas, circle, ellipse, glow, inter, polygon, segment, vgrad
from palette import INK, WHITE, darken, lighten, rgb

PPU = 128
BODY = 128
BODY_R = 56
HEAD = 144
HEAD_R = 62
TAIL_W, TAIL_H = 128, 160
TAIL_CY, TAIL_R, TAIL_TIP_R = 56, 50, 12

# Rarity: 0 basic, 1 rare, 2 epic, 3 VIP.
SKINS = [
    {"UID": "1", "Name": "Sprout", "Rarity": 0, "base": "#62D54B", "pattern": "plain"},
    {"UID": "2", "Name": "Sunny", "Rarity": 0, "base": "#FFD33D", "pattern": "plain"},
    {"UID": "3", "Name": "Bubblegum", "Rarity": 0, "base": "#FF86B8", "pattern": "plain"},
    {"UID": "4", "Name": "Splash", "Rarity": 0, "base": "#3FAAF5", "pattern": "plain"},
    {"UID": "5", "Name": "Pumpkin", "Rarity": 0, "base": "#FF9838", "pattern": "belly",
     "accent": "#FFD9A0"},
    {"UID": "6", "Name": "Bumblebee", "Rarity": 1, "base": "#FFD33D", "pattern": "bands",
     "accent": "#3B3552"},
    {"UID": "7", "Name": "Ladybug", "Rarity": 1, "base": "#FF4B55", "pattern": "spots",
     "accent": "#2D2A4A"},
    {"UID": "8", "Name": "Minty", "Rarity": 1, "base": "#2FCDB8", "pattern": "candy",
     "accent": "#FFFFFF"},
    {"UID": "9", "Name": "Grape", "Rarity": 1, "base": "#9D61E8", "pattern": "dots",
     "accent": "#E3C8FF"},
    {"UID": "10", "Name": "Galaxy", "Rarity": 2, "base": "#3B2E86", "base2": "#1B1746",
     "pattern": "stars", "accent": "#FFFFFF", "glow": "#6FE8FF"},
    {"UID": "11", "Name": "Ember", "Rarity": 2, "base": "#FF6A2B", "base2": "#C8203A",
     "pattern": "embers", "accent": "#FFE45C", "glow": "#FFB03A"},
    {"UID": "12", "Name": "Frost Orb", "Rarity": 2, "base": "#BDEBFF", "base2": "#5FB4F0",
     "pattern": "frost", "accent": "#FFFFFF", "glow": "#9FF0FF", "tail": False},
    {"UID": "13", "Name": "Toxic", "Rarity": 2, "base": "#8CFF3F", "base2": "#23A84A",
     "pattern": "spots", "accent": "#1D6B3A", "glow": "#C6FF5C"},
    {"UID": "14", "Name": "Royal", "Rarity": 3, "base": "#8A3FD8", "base2": "#4D1E8F",
     "pattern": "royal", "accent": "#FFD33D", "glow": "#FFDD77", "gold": True},
    {"UID": "15", "Name": "Midas", "Rarity": 3, "base": "#FFD33D", "base2": "#E0901A",
     "pattern": "shine", "accent": "#FFF6C8", "glow": "#FFE27A", "gold": True},
    {"UID": "16", "Name": "Prism", "Rarity": 3, "base": "#FF74AC", "base2": "#3FAAF5",
     "pattern": "rainbow", "accent": "#FFFFFF", "glow": "#FFFFFF", "gold": True},
]

GOLD_LIGHT = rgb("#FFF0A0")
GOLD = rgb("gold")
GOLD_DARK = rgb("gold_dark")
RAINBOW = ["#FF5B5F", "#FF9838", "#FFD33D", "#62D54B", "#3FAAF5", "#9D61E8"]


def has_tail(skin):
    return skin.get("tail", True)


def skin_colors(skin):
    keys = ("base", "base2", "accent", "glow")
    return [skin[k].upper() for k in keys if k in skin]


# --- shared material --------------------------------------------------------

def _round_cone(X, Y, ax, ay, r1, bx, by, r2):
    """Distance to the hull of two circles (a tapering capsule)."""
    hx, hy = bx - ax, by - ay
    h = math.hypot(hx, hy)
    ux, uy = hx / h, hy / h
    px, py = X - ax, Y - ay
    along = px * ux + py * uy
    across = np.abs(px * -uy + py * ux)
    b = (r1 - r2) / h
    a = math.sqrt(1 - b * b)
    k = across * -b + along * a
    d_mid = across * a + along * b - r1
    d_a = np.hypot(across, along) - r1
    d_b = np.hypot(across, along - h) - r2
    return np.where(k < 0, d_a, np.where(k > a * h, d_b, d_mid))


def _base_field(cv, skin, cx, cy, R):
    """Radial shading: lighter toward the middle, darker toward the rim."""
    X, Y = cv.xy
    r = np.clip(np.hypot(X - cx, Y - (cy - R * 0.15)) / (R * 1.15), 0, 1)[..., None]
    base = rgb(skin["base"])
    if skin["pattern"] == "rainbow":
        t = np.clip((X - (cx - R)) / (2 * R), 0, 0.999)
        idx = t * (len(RAINBOW) - 1)
        i0 = np.floor(idx).astype(int)
        f = (idx - i0)[..., None]
        cols = np.asarray([rgb(c) for c in RAINBOW], np.float32)
        flat = cols[i0] * (1 - f) + cols[np.minimum(i0 + 1, len(RAINBOW) - 1)] * f
        inner = flat + (1 - flat) * 0.25
        outer = flat * 0.72 + np.asarray(INK, np.float32) * 0.1
        return inner * (1 - r ** 2) + outer * r ** 2
    if "base2" in skin:
        inner = np.asarray(lighten(base, 0.15), np.float32)
        outer = np.asarray(rgb(skin["base2"]), np.float32)
    else:
        inner = np.asarray(lighten(base, 0.3), np.float32)
        outer = np.asarray(darken(base, 0.18), np.float32)
    return inner * (1 - r ** 1.6) + outer * r ** 1.6


def _outline_color(skin):
    if skin.get("gold"):
        return GOLD_DARK
    return darken(rgb(skin.get("base2", skin["base"])), 0.42)


def _paint(cv, d, skin, cx, cy, R, part):
    """Fills shape d with the skin's material and pattern. (cx, cy, R) is the disc the
    pattern is laid out on; part is 'body', 'head' or 'tail'."""
    X, Y = cv.xy
    glow_c = skin.get("glow")
    if glow_c:
        glow(cv, d, rgb(glow_c), 5.5, alpha=0.75)
    ow = 5.0
    if skin.get("gold"):
        gold_field = np.where((Y < cy)[..., None], np.asarray(GOLD_LIGHT, np.float32),
                              np.asarray(GOLD, np.float32))
        cv.fill(d - ow - 1.5, GOLD_DARK)
        cv.fill(d - ow + 0.5, gold_field)
    else:
        cv.fill(d - ow, _outline_color(skin))
    cv.fill(d, _base_field(cv, skin, cx, cy, R))
    _pattern(cv, d, skin, cx, cy, R, part)
    if glow_c:
        # an inner neon rim
        rim = np.abs(d + 3.0) - 1.6
        cv.fill(rim, lighten(rgb(glow_c), 0.3), alpha=0.85)
    # soft top highlight
    hl = inter(d + 4, ellipse(X, Y, cx - R * 0.28, cy - R * 0.42, R * 0.36, R * 0.22))
    cv.fill(hl, WHITE, alpha=0.45, soft=4.0)


def _crescent_rows(cy, R):
    """Rows (image y) of the part of a body disc that the next segment leaves visible."""
    return cy + R * 0.45, cy + R


def _pattern(cv, d, skin, cx, cy, R, part):
    X, Y = cv.xy
    p = skin["pattern"]
    acc = rgb(skin.get("accent", "#FFFFFF"))
    inside = d + 1.5
    if p == "belly":
        b = inter(inside, ellipse(X, Y, cx, cy + R * 0.55, R * 0.55, R * 0.4))
        cv.fill(b, acc, alpha=0.8, soft=3)
    elif p == "bands":
        if part == "tail":
            for k in range(3):
                yb = cy + R * (0.55 + 0.9 * k)
                cv.fill(inter(inside, np.abs(Y - yb) - R * 0.17), acc)
        elif part == "body":
            cv.fill(inter(inside, np.abs(Y - (cy + R * 0.72)) - R * 0.17), acc)
        else:
            cv.fill(inter(inside, np.abs(Y - (cy + R * 0.8)) - R * 0.15), acc)
    elif p == "spots":
        spots = [(-0.42, 0.62, 0.2), (0.38, 0.72, 0.16), (0.02, 0.86, 0.11)]
        if part == "head":
            spots = [(-0.55, 0.45, 0.16), (0.52, 0.5, 0.14), (0.0, 0.78, 0.13)]
        if part == "tail":
            spots = [(-0.3, 0.7, 0.17), (0.32, 1.25, 0.14), (-0.05, 1.8, 0.1)]
        for sx, sy, sr in spots:
            cv.fill(inter(inside, circle(X, Y, cx + sx * R, cy + sy * R, sr * R)), acc)
    elif p == "dots":
        dots = [(-0.5, 0.55, 0.1), (0.0, 0.72, 0.12), (0.5, 0.55, 0.1), (-0.25, 0.88, 0.07),
                (0.27, 0.88, 0.07)]
        if part == "tail":
            dots += [(0.0, 1.35, 0.1), (0.0, 1.8, 0.07)]
        for sx, sy, sr in dots:
            cv.fill(inter(inside, circle(X, Y, cx + sx * R, cy + sy * R, sr * R)), acc)
    elif p == "candy":
        # diagonal stripes: a chevron along the body once segments overlap
        u = (np.abs(X - cx) * 0.9 + (Y - cy))
        stripe = np.abs(((u / (R * 0.62)) % 1.0) - 0.5) * R * 0.62 - R * 0.12
        lower = {"body": 0.35, "head": 0.3}.get(part)
        mask = inside if lower is None else inter(inside, (cy + R * lower) - Y)
        cv.fill(inter(mask, stripe), acc, alpha=0.92)
    elif p == "stars":
        rng = random.Random("stars" + part)
        n = 26 if part != "body" else 16
        for _ in range(n):
            a = rng.uniform(0, 2 * math.pi)
            rr = math.sqrt(rng.uniform(0, 1)) * R * 0.85
            sx, sy = cx + rr * math.cos(a), cy + rr * math.sin(a) * (2.0 if part == "tail" else 1.0)
            if part == "body" and sy < cy:
                sy = 2 * cy - sy
            size = rng.uniform(1.0, 2.6)
            cv.fill(inter(inside, circle(X, Y, sx, sy, size)), acc, alpha=rng.uniform(0.6, 1.0))
        # a soft nebula
        neb = inter(inside, ellipse(X, Y, cx + R * 0.2, cy + R * 0.5, R * 0.6, R * 0.3))
        cv.fill(neb, rgb("#E06CFF"), alpha=0.35, soft=10)
    elif p == "embers":
        core = inter(inside, ellipse(X, Y, cx, cy + R * 0.25, R * 0.55, R * 0.5))
        cv.fill(core, rgb("#FFC23A"), alpha=0.7, soft=12)
        rng = random.Random("embers" + part)
        for _ in range(7 if part != "head" else 4):
            sx = cx + rng.uniform(-0.6, 0.6) * R
            sy = cy + rng.uniform(0.35 if part != "head" else 0.4, 0.9 if part != "tail" else 2.0) * R
            cv.fill(inter(inside, circle(X, Y, sx, sy, rng.uniform(2.5, 5))), acc, alpha=0.95)
    elif p == "frost":
        # six-armed crystals
        spots = [(0.0, 0.62, 0.26), (-0.55, 0.35, 0.14), (0.55, 0.42, 0.15)]
        if part == "head":
            spots = [(0.0, 0.7, 0.2), (-0.6, 0.45, 0.12), (0.6, 0.45, 0.12)]
        for sx, sy, sr in spots:
            x0, y0, r0 = cx + sx * R, cy + sy * R, sr * R
            for k in range(3):
                a = math.radians(90 + k * 60)
                dx, dy = math.cos(a) * r0, math.sin(a) * r0
                cv.fill(inter(inside, segment(X, Y, x0 - dx, y0 - dy, x0 + dx, y0 + dy, 1.4)), acc,
                        alpha=0.9)
            cv.fill(inter(inside, circle(X, Y, x0, y0, 2.2)), acc)
    elif p == "royal":
        # a gold band studded with a jewel in the visible crescent
        if part in ("body", "tail"):
            yb = cy + R * 0.74
            cv.fill(inter(inside, np.abs(Y - yb) - R * 0.09), GOLD)
            cv.fill(inter(inside, np.abs(Y - yb + R * 0.03) - R * 0.03), GOLD_LIGHT, alpha=0.8)
            cv.fill(circle(X, Y, cx, yb, R * 0.13) - 2.0, GOLD_DARK)
            cv.fill(circle(X, Y, cx, yb, R * 0.13), rgb("#FF4FA0"))
            cv.fill(circle(X, Y, cx - R * 0.04, yb - R * 0.04, R * 0.05), WHITE, alpha=0.8)
    elif p == "shine":
        for off in (-0.45, 0.1):
            band = inter(inside, np.abs((X - cx) * 0.7 + (Y - cy) - off * R) - R * 0.1)
            cv.fill(band, acc, alpha=0.55, soft=3)
    elif p == "rainbow":
        pass


# --- parts --------------------------------------------------------------------

def draw_body(skin, scale=1):
    cv = Canvas(BODY, BODY, SS * scale)
    X, Y = cv.xy
    c = BODY / 2
    _paint(cv, circle(X, Y, c, c, BODY_R - 5), skin, c, c, BODY_R - 5, "body")
    return cv.image(scale)


def draw_tail(skin):
    cv = Canvas(TAIL_W, TAIL_H)
    X, Y = cv.xy
    c = TAIL_W / 2
    R = TAIL_R - 5
    d = _round_cone(X, Y, c, TAIL_CY, R, c, TAIL_H - 8 - TAIL_TIP_R, TAIL_TIP_R)
    _paint(cv, d, skin, c, TAIL_CY, R, "tail")
    return cv.image()


def draw_head(skin, scale=1):
    cv = Canvas(HEAD, HEAD, SS * scale)
    X, Y = cv.xy
    c = HEAD / 2
    R = HEAD_R - 5
    d = circle(X, Y, c, c + 2, R)
    _paint(cv, d, skin, c, c + 2, R, "head")
    _eyes(cv, skin, c, c - R * 0.05, R)
    if skin["Rarity"] == 3:
        _crown(cv, c, c - R * 0.62, R * 0.42)
    return cv.image(scale)


def _eyes(cv, skin, cx, cy, R):
    X, Y = cv.xy
    er = R * 0.3
    ex = R * 0.38
    for sgn in (-1, 1):
        x0 = cx + sgn * ex
        cv.fill(circle(X, Y, x0, cy, er) - 3.2, INK)
        cv.fill(circle(X, Y, x0, cy, er), WHITE)
        # lower lid shading keeps the eye round
        cv.fill(inter(circle(X, Y, x0, cy, er), -(Y - (cy + er * 0.45))), rgb("#DDE4F2"), alpha=0.9)
        px, py = x0 + sgn * er * 0.05, cy - er * 0.38
        if skin["Rarity"] >= 2 and skin.get("glow"):
            cv.fill(circle(X, Y, px, py, er * 0.62), darken(rgb(skin["glow"]), 0.35))
        cv.fill(circle(X, Y, px, py, er * 0.46), INK)
        cv.fill(circle(X, Y, px - er * 0.18, py - er * 0.2, er * 0.2), WHITE)
        cv.fill(circle(X, Y, px + er * 0.2, py + er * 0.18, er * 0.08), WHITE, alpha=0.9)
    # rosy cheeks behind the eyes
    for sgn in (-1, 1):
        cv.fill(ellipse(X, Y, cx + sgn * R * 0.66, cy + R * 0.46, R * 0.17, R * 0.11),
                rgb("#FF6F91"), alpha=0.35, soft=3)


def _crown(cv, cx, cy, s):
    X, Y = cv.xy
    pts = [(cx - s, cy + s * 0.35), (cx - s * 1.05, cy - s * 0.55), (cx - s * 0.5, cy - s * 0.05),
           (cx, cy - s * 0.8), (cx + s * 0.5, cy - s * 0.05), (cx + s * 1.05, cy - s * 0.55),
           (cx + s, cy + s * 0.35)]
    d = polygon(X, Y, pts) - 1.5
    cv.fill(d - 3.5, GOLD_DARK)
    cv.fill(d, vgrad(Y, cy - s * 0.8, cy + s * 0.35, GOLD_LIGHT, GOLD))
    cv.fill(inter(d + 1, np.abs(Y - (cy + s * 0.18)) - s * 0.1), GOLD_DARK, alpha=0.5)
    for bx, by in ((cx - s * 1.05, cy - s * 0.55), (cx, cy - s * 0.8), (cx + s * 1.05, cy - s * 0.55)):
        cv.fill(circle(X, Y, bx, by, s * 0.16) - 2, GOLD_DARK)
        cv.fill(circle(X, Y, bx, by, s * 0.16), rgb("#FF4FA0") if bx == cx else WHITE)


def sprites(skin):
    """Name -> (image, pivot) for one skin."""
    uid = skin["UID"]
    out = {
        "T_Head_" + uid: (draw_head(skin), (0.5, 0.5)),
        "T_Body_" + uid: (draw_body(skin), (0.5, 0.5)),
    }
    if has_tail(skin):
        out["T_Tail_" + uid] = (draw_tail(skin), (0.5, 1.0 - TAIL_CY / TAIL_H))
    return out


def manifest():
    return [{"UID": s["UID"], "Rarity": ["BASIC", "RARE", "EPIC", "VIP"][s["Rarity"]],
             "HasTail": has_tail(s), "Name": s["Name"], "Colors": skin_colors(s)} for s in SKINS]
