"""Arena art: seamless background tiles, the border wall and the backdrop colours.

Tiles are seamless by construction: the ground colour is a sum of cosines whose
frequencies are whole multiples of the tile size, and every decoration that crosses an
edge is drawn again on the opposite side.
"""
import math
import random

import numpy as np
from PIL import Image

from canvas import (Canvas, circle, ellipse, inter, polygon, rotate, rrect, segment, shadow,
                    vgrad)
from palette import INK, WHITE, darken, lighten, rgb

TILE = 512
TILE_PPU = 64  # a tile spans 8 world units; a worm segment is 1
WALL_PPU = 64

# name -> ground colours (dark, light), backdrop gradient (top, bottom), decoration kind
BACKGROUNDS = {
    "Meadow": {"ground": ("#69C25A", "#8FDB72"), "backdrop": ("#3E8A45", "#25603A"),
               "decor": "meadow"},
    "Sand": {"ground": ("#E8C27E", "#F7DDA6"), "backdrop": ("#C99A55", "#9C6F3A"),
             "decor": "sand"},
    "Pond": {"ground": ("#3FB0D9", "#67D0EC"), "backdrop": ("#1E7DB0", "#15527E"),
             "decor": "pond"},
    "Candy": {"ground": ("#F7A6C8", "#FFC6DD"), "backdrop": ("#D66C9E", "#A2477A"),
              "decor": "candy"},
    "Night": {"ground": ("#2B2A5E", "#3B3A7A"), "backdrop": ("#1A1840", "#0E0C26"),
              "decor": "night"},
}


def periodic_noise(n, seed, kmax=7, falloff=1.6):
    """Smooth noise in 0..1 that wraps exactly at n pixels in both directions."""
    rng = random.Random(seed)
    t = (np.arange(n, dtype=np.float64) + 0.5) / n
    X, Y = np.meshgrid(t, t)
    out = np.zeros((n, n))
    for kx in range(-kmax, kmax + 1):
        for ky in range(0, kmax + 1):
            if ky == 0 and kx <= 0:
                continue
            k = math.hypot(kx, ky)
            if k > kmax:
                continue
            amp = rng.gauss(0, 1) / k ** falloff
            ph = rng.uniform(0, 2 * math.pi)
            out += amp * np.cos(2 * math.pi * (kx * X + ky * Y) + ph)
    out -= out.min()
    out /= max(out.max(), 1e-9)
    return out


def _ground(look, seed):
    dark, light = rgb(look["ground"][0]), rgb(look["ground"][1])
    n1 = periodic_noise(TILE, seed + ":a", kmax=5, falloff=1.4)
    n2 = periodic_noise(TILE, seed + ":b", kmax=12, falloff=1.0)
    t = np.clip(0.25 + 0.55 * n1 + 0.2 * (n2 - 0.5), 0, 1)[..., None]
    return np.asarray(dark) * (1 - t) + np.asarray(light) * t, n2


def _wrapped(cv, x, y, e, draw):
    for oy in (-TILE, 0, TILE):
        for ox in (-TILE, 0, TILE):
            px, py = x + ox, y + oy
            if px + e < 0 or px - e > TILE or py + e < 0 or py - e > TILE:
                continue
            draw(cv.region(px - e, py - e, px + e, py + e), px, py)


def _scatter(rng, count, min_dist):
    """Points spread over the tile with a minimum toroidal distance between them."""
    pts = []
    tries = 0
    while len(pts) < count and tries < count * 60:
        tries += 1
        x, y = rng.uniform(0, TILE), rng.uniform(0, TILE)
        ok = True
        for px, py in pts:
            dx = min(abs(x - px), TILE - abs(x - px))
            dy = min(abs(y - py), TILE - abs(y - py))
            if dx * dx + dy * dy < min_dist * min_dist:
                ok = False
                break
        if ok:
            pts.append((x, y))
    return pts


def _decor(cv, kind, look, rng):
    dark = rgb(look["ground"][0])
    if kind == "meadow":
        for x, y in _scatter(rng, 34, 60):
            r = rng.random()
            if r < 0.55:
                def tuft(c, px, py, s=rng.uniform(0.8, 1.25), flip=rng.choice((-1, 1))):
                    X, Y = c.xy
                    blades = [segment(X, Y, px + flip * k * 6 * s, py + 8 * s, px + flip * k * 11 * s,
                                      py - (14 - abs(k) * 4) * s, 2.6 * s) for k in (-1, 0, 1)]
                    d = np.minimum(np.minimum(blades[0], blades[1]), blades[2])
                    c.fill(d, darken(dark, 0.18), alpha=0.55)
                _wrapped(cv, x, y, 30, tuft)
            elif r < 0.85:
                def flower(c, px, py, col=rng.choice(["#FFFFFF", "#FFF3A0", "#FFD0E4"])):
                    X, Y = c.xy
                    for k in range(5):
                        a = math.radians(k * 72 - 90)
                        c.fill(circle(X, Y, px + 6 * math.cos(a), py + 6 * math.sin(a), 4.2), rgb(col), alpha=0.5)
                    c.fill(circle(X, Y, px, py, 3.0), rgb("#FFC83D"), alpha=0.6)
                _wrapped(cv, x, y, 16, flower)
            else:
                def pebble(c, px, py, s=rng.uniform(5, 9)):
                    X, Y = c.xy
                    d = ellipse(X, Y, px, py, s * 1.3, s)
                    c.fill(d, darken(dark, 0.15), alpha=0.35)
                    c.fill(ellipse(X, Y, px - s * 0.3, py - s * 0.3, s * 0.6, s * 0.4), WHITE, alpha=0.15)
                _wrapped(cv, x, y, 16, pebble)
    elif kind == "sand":
        for x, y in _scatter(rng, 22, 80):
            if rng.random() < 0.5:
                def shell(c, px, py, s=rng.uniform(8, 12), rot=rng.uniform(-40, 40)):
                    X, Y = c.xy
                    Xr, Yr = rotate(X, Y, px, py, rot)
                    d = inter(circle(Xr, Yr, px, py + s * 0.3, s), -(Yr - (py + s * 0.5)))
                    c.fill(d - 1.5, darken(dark, 0.35), alpha=0.5)
                    c.fill(d, rgb("#FFF1DC"))
                    for k in (-1, 0, 1):
                        c.fill(segment(Xr, Yr, px, py + s * 0.45, px + k * s * 0.55, py - s * 0.5, 0.9),
                               darken(dark, 0.2), alpha=0.6)
                _wrapped(cv, x, y, 20, shell)
            else:
                def pebble(c, px, py, s=rng.uniform(4, 8)):
                    X, Y = c.xy
                    c.fill(ellipse(X, Y, px, py, s * 1.3, s), darken(dark, 0.22), alpha=0.45)
                _wrapped(cv, x, y, 14, pebble)
    elif kind == "pond":
        for x, y in _scatter(rng, 20, 70):
            if rng.random() < 0.15:
                def pad(c, px, py, s=rng.uniform(16, 24), rot=rng.uniform(0, 360)):
                    X, Y = c.xy
                    Xr, Yr = rotate(X, Y, px, py, rot)
                    d = np.maximum(circle(X, Y, px, py, s),
                                   -polygon(Xr, Yr, [(px, py), (px + s * 1.2, py - s * 0.35), (px + s * 1.2, py + s * 0.35)]))
                    shadow(c, d, dy=3, alpha=0.15, soft=4)
                    c.fill(d - 1.5, rgb("#2E8F6E"), alpha=0.7)
                    c.fill(d, vgrad(Y, py - s, py + s, rgb("#74CFA0"), rgb("#4AAE8A")), alpha=0.75)
                _wrapped(cv, x, y, 36, pad)
            else:
                def bubble(c, px, py, s=rng.uniform(3, 7)):
                    X, Y = c.xy
                    c.fill(np.abs(circle(X, Y, px, py, s)) - 1.1, WHITE, alpha=0.55)
                    c.fill(circle(X, Y, px - s * 0.35, py - s * 0.35, s * 0.25), WHITE, alpha=0.7)
                _wrapped(cv, x, y, 12, bubble)
    elif kind == "candy":
        # a diagonal polka grid plus sprinkles
        for j in range(8):
            for i in range(8):
                x = (i + (0.5 if j % 2 else 0.0)) * TILE / 8 + 32
                y = j * TILE / 8 + 32

                def dot(c, px, py):
                    X, Y = c.xy
                    c.fill(circle(X, Y, px, py, 9), WHITE, alpha=0.35)
                _wrapped(cv, x % TILE, y, 12, dot)
        cols = ["#FFFFFF", "#FFD33D", "#3FAAF5", "#62D54B", "#9D61E8"]
        for x, y in _scatter(rng, 40, 38):
            def sprinkle(c, px, py, rot=rng.uniform(0, 180), col=rng.choice(cols)):
                X, Y = c.xy
                a = math.radians(rot)
                dx, dy = 6 * math.cos(a), 6 * math.sin(a)
                c.fill(segment(X, Y, px - dx, py - dy, px + dx, py + dy, 2.4), rgb(col), alpha=0.55)
            _wrapped(cv, x, y, 12, sprinkle)
    elif kind == "night":
        for x, y in _scatter(rng, 70, 30):
            def star(c, px, py, s=rng.choice((1.1, 1.4, 1.8, 2.6)), a=rng.uniform(0.35, 0.9)):
                X, Y = c.xy
                c.fill(circle(X, Y, px, py, s), WHITE, alpha=a)
                if s > 2:
                    c.fill(circle(X, Y, px, py, s * 3), rgb("#B9C8FF"), alpha=0.15, soft=4)
            _wrapped(cv, x, y, 10, star)


def _grid(ground, look, kind):
    """A faint diamond lattice of 8 cells per tile side, so it wraps exactly."""
    n = TILE
    t = (np.arange(n) + 0.5)
    X, Y = np.meshgrid(t, t)
    cell = TILE / 8
    u = (X + Y) / cell
    v = (X - Y) / cell
    lu = np.abs(u - np.round(u)) * cell / math.sqrt(2)
    lv = np.abs(v - np.round(v)) * cell / math.sqrt(2)
    line = np.clip(1.6 - np.minimum(lu, lv), 0, 1)[..., None]
    tone = np.asarray(lighten(rgb(look["ground"][1]), 0.25) if kind == "night"
                      else darken(rgb(look["ground"][0]), 0.12))
    strength = 0.1 if kind == "night" else 0.12
    return ground * (1 - line * strength) + tone * line * strength


def tile(name):
    look = BACKGROUNDS[name]
    ground, n2 = _ground(look, name)
    if look["decor"] in ("meadow", "night", "pond"):
        ground = _grid(ground, look, look["decor"])
    if look["decor"] == "sand":
        # wind ripples: bands along a wavy, wrapping coordinate
        t = (np.arange(TILE) + 0.5) / TILE
        X, Y = np.meshgrid(t, t)
        w = Y * 10 + 0.35 * np.sin(2 * math.pi * (X * 2 + Y)) + 0.8 * (n2 - 0.5)
        band = np.clip(1 - np.abs((w % 1.0) - 0.5) / 0.08, 0, 1)[..., None]
        ground = ground * (1 - 0.08 * band) + np.asarray(darken(rgb(look["ground"][0]), 0.2)) * 0.08 * band
    if look["decor"] == "pond":
        # caustics: thin bright lines where a wrapping noise crosses its middle
        c = np.abs(n2 - 0.5)
        k = np.clip(1 - c / 0.03, 0, 1)[..., None]
        ground = ground * (1 - 0.18 * k) + np.asarray(WHITE) * 0.18 * k
    rng = random.Random("decor:" + name)
    cv = Canvas(TILE, TILE)
    _decor(cv, look["decor"], look, rng)
    decor = cv.image()
    base = Image.fromarray(np.clip(ground * 255 + 0.5, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
    base.alpha_composite(decor)
    return base.convert("RGB")


def wall(w=256, h=64):
    """A rounded bar; its middle columns are all alike, so it stretches to any length."""
    cv = Canvas(w, h)
    X, Y = cv.xy
    d = rrect(X, Y, w / 2, h / 2, w - 8, h - 10, (h - 10) / 2)
    cv.fill(d, INK)
    inner = rrect(X, Y, w / 2, h / 2 - 1, w - 20, h - 22, (h - 22) / 2)
    cv.fill(inner, vgrad(Y, 11, h - 11, rgb("#FFB35C"), rgb("orange_dark")))
    hl = rrect(X, Y, w / 2, 19, w - 40, 6, 3)
    cv.fill(hl, WHITE, alpha=0.55)
    return cv.image(), (32, 0, 32, 0)


def wall_tile(w=128, h=64):
    """The same bar with hazard stripes, repeating every w pixels along its length."""
    cv = Canvas(w, h)
    X, Y = cv.xy
    band = np.abs(Y - h / 2) - (h - 10) / 2
    cv.fill(band, INK)
    inner = np.abs(Y - (h / 2 - 1)) - (h - 22) / 2
    cv.fill(inner, vgrad(Y, 11, h - 11, rgb("#FFB35C"), rgb("orange_dark")))
    u = ((X + (Y - h / 2)) % (w / 2))
    stripe = np.maximum(inner, np.abs(u - w / 4) - w / 8)
    cv.fill(stripe, vgrad(Y, 11, h - 11, rgb("#FFF7E8"), rgb("#E9DCC9")))
    cv.fill(np.abs(Y - 19) - 3 + 0 * X, WHITE, alpha=0.45)
    return cv.image()


def palette_json():
    return {name: {"top": look["backdrop"][0].upper(), "bottom": look["backdrop"][1].upper(),
                   "ground": [look["ground"][0].upper(), look["ground"][1].upper()]}
            for name, look in sorted(BACKGROUNDS.items())}
