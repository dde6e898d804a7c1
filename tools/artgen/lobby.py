"""The lobby's own pictures: the backdrop behind the decorative worm and the pencil of the
name field.

    background()  T_LobbyBG: a sunny meadow seen from above, lighter in the middle where the
                  worm plays, with scattered food pellets and grass tufts; 768 px for 24 world
                  units (the lobby camera shows 20 units of height).
    pencil()      Icon_Pencil: the edit mark at the end of the name field.
"""
import math
import random

import numpy as np
from PIL import Image

from canvas import Canvas, circle, polygon, segment, shadow, toon, union
from palette import INK, WHITE, darken, lighten, rgb

LOBBY = "Assets/Tarsel/Art/Lobby"
BG_SIZE = 768
BG_UNITS = 24
BG_PPU = BG_SIZE // BG_UNITS

PELLET_COLORS = ["red", "yellow", "teal", "pink", "orange", "purple", "blue"]


def _ground():
    n = BG_SIZE
    t = (np.arange(n) + 0.5) / n
    X, Y = np.meshgrid(t, t)
    dark, light = np.asarray(rgb("#2E7D4F")), np.asarray(rgb("#7BCB5E"))
    # a soft clearing in the middle, darker toward the edges
    r = np.sqrt((X - 0.5) ** 2 + ((Y - 0.52) * 1.1) ** 2)
    k = np.clip(1.0 - r / 0.72, 0, 1) ** 1.6
    # gentle low-frequency waves so the grass is not a flat colour
    waves = 0.06 * np.sin(2 * math.pi * (X * 3 + Y * 1.7)) * np.sin(2 * math.pi * (Y * 2.3 - X * 0.8))
    k = np.clip(k + waves, 0, 1)[..., None]
    return dark * (1 - k) + light * k


def background():
    rng = random.Random("lobby:background")
    base = _ground()
    img = Image.fromarray(np.clip(base * 255 + 0.5, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
    cv = Canvas(BG_SIZE, BG_SIZE, ss=2)
    # grass tufts, more of them toward the edges
    for _ in range(90):
        x, y = rng.uniform(0, BG_SIZE), rng.uniform(0, BG_SIZE)
        edge = max(abs(x / BG_SIZE - 0.5), abs(y / BG_SIZE - 0.5))
        if rng.random() > 0.35 + edge * 1.3:
            continue
        s = rng.uniform(0.9, 1.6)
        sub = cv.region(x - 30, y - 30, x + 30, y + 30)
        X, Y = sub.xy
        blades = [segment(X, Y, x + k * 6 * s, y + 9 * s, x + k * 12 * s, y - (15 - abs(k) * 4) * s, 2.8 * s)
                  for k in (-1, 0, 1)]
        sub.fill(union(*blades), darken(rgb("#2E7D4F"), 0.15), alpha=0.5)
    # food pellets with a little shine, away from the middle where the worm plays
    for _ in range(70):
        x, y = rng.uniform(20, BG_SIZE - 20), rng.uniform(20, BG_SIZE - 20)
        if math.hypot(x / BG_SIZE - 0.5, y / BG_SIZE - 0.52) < 0.22:
            continue
        r = rng.uniform(5, 10)
        col = rgb(rng.choice(PELLET_COLORS))
        sub = cv.region(x - r * 3, y - r * 3, x + r * 3, y + r * 3)
        X, Y = sub.xy
        sub.fill(circle(X, Y, x, y, r * 2.2), lighten(col, 0.4), alpha=0.18, soft=r)
        d = circle(X, Y, x, y, r)
        toon(sub, d, col, outline=darken(col, 0.45), ow=1.5)
        sub.fill(circle(X, Y, x - r * 0.35, y - r * 0.35, r * 0.3), WHITE, alpha=0.7)
    img.alpha_composite(cv.image())
    return img.convert("RGB")


def pencil(size=96):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2.0
    s = size * 0.36
    # the pencil lies from lower left to upper right; drawn upright then turned by 45 degrees
    ang = math.radians(45)
    ca, sa = math.cos(ang), math.sin(ang)

    def rot(px, py):
        return c + (px * ca - py * sa), c + (px * sa + py * ca)

    body = polygon(X, Y, [rot(-s * 0.28, -s * 1.05), rot(s * 0.28, -s * 1.05), rot(s * 0.28, s * 0.55),
                          rot(-s * 0.28, s * 0.55)])
    tip = polygon(X, Y, [rot(-s * 0.28, s * 0.55), rot(s * 0.28, s * 0.55), rot(0, s * 1.05)])
    lead = polygon(X, Y, [rot(-s * 0.1, s * 0.87), rot(s * 0.1, s * 0.87), rot(0, s * 1.05)])
    cap = polygon(X, Y, [rot(-s * 0.28, -s * 1.05), rot(s * 0.28, -s * 1.05), rot(s * 0.28, -s * 0.8),
                         rot(-s * 0.28, -s * 0.8)])
    whole = union(body, tip)
    shadow(cv, whole - 3, dy=3, alpha=0.3, soft=3)
    cv.fill(whole - 3, INK)
    toon(cv, body, rgb("yellow"))
    toon(cv, tip, rgb("sand"))
    cv.fill(lead, INK)
    toon(cv, cap, rgb("pink"))
    return cv.image()


def jobs():
    """(relative path, function, args) of every lobby picture, in a fixed order."""
    return [
        (LOBBY + "/T_LobbyBG.jpg", background, ()),
        (LOBBY + "/Icon_Pencil.png", pencil, ()),
    ]


def save(res, p, output):
    """Writes the results of jobs(); returns (name, image) pairs for the contact sheet."""
    shown = []
    for path, fn, args in jobs():
        img = res["lobby:" + path]
        name = path.rsplit("/", 1)[-1].split(".")[0]
        if path.endswith(".jpg"):
            output.save_sprite(img, p(path), ppu=BG_PPU)
            shown.append((name, img.resize((256, 256)).convert("RGBA")))
        else:
            output.save_sprite(img, p(path))
            shown.append((name, img))
    return shown

