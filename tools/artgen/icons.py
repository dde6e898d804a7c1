"""Symbols shared by the UI atlas, boost badges, shop pictures and the app icon.

A symbol is a function (X, Y, cx, cy, s) -> list of layers (field, colour, options),
laid out in a box of half-size s around (cx, cy). render() gives every symbol the same
treatment: a soft shadow, a thick ink outline around the union of its layers, then
each layer with the toon material, first to last.
"""
import math

import numpy as np

from canvas import (Canvas, arc, bezier, circle, ellipse, heart, inter, polygon, polyline,
                    rotate, rrect, segment, shadow, star_points, sub, toon, union)
from palette import INK, WHITE, rgb

Y_ = rgb("yellow")
GOLD = rgb("gold")


def bolt(X, Y, cx, cy, s):
    pts = [(0.18, -1.0), (-0.62, 0.12), (-0.05, 0.12), (-0.25, 1.0), (0.62, -0.2), (0.06, -0.2),
           (0.3, -1.0)]
    pts = [(cx + x * s, cy + y * s) for x, y in pts]
    return [(polygon(X, Y, pts) - s * 0.04, Y_, {"gloss": 0.0})]


def chevrons(X, Y, cx, cy, s):
    ds = []
    for k in (-0.42, 0.28):
        pts = [(cx - s * 0.62, cy + (k + 0.42) * s), (cx, cy + (k - 0.18) * s),
               (cx + s * 0.62, cy + (k + 0.42) * s)]
        ds.append(polyline(X, Y, pts, s * 0.17))
    return [(union(*ds), Y_, {})]


def magnet(X, Y, cx, cy, s):
    r = s * 0.55
    t = s * 0.42
    yc = cy + s * 0.05
    body = union(arc(X, Y, cx, yc, r, 0, 180, t),
                 rrect(X, Y, cx - r, yc - s * 0.42, t, s * 0.84, t * 0.15),
                 rrect(X, Y, cx + r, yc - s * 0.42, t, s * 0.84, t * 0.15))
    tips = union(rrect(X, Y, cx - r, cy - s * 0.7, t, s * 0.32, t * 0.15),
                 rrect(X, Y, cx + r, cy - s * 0.7, t, s * 0.32, t * 0.15))
    body = sub(body, tips + s * 0.0)
    return [(body, rgb("red"), {}), (tips, rgb("#E8EEF7"), {})]


def eye(X, Y, cx, cy, s):
    h = s * 0.62
    R = (s * s + h * h) / (2 * h)
    white = inter(circle(X, Y, cx, cy + R - h, R), circle(X, Y, cx, cy - R + h, R))
    iris = circle(X, Y, cx, cy, s * 0.42)
    pupil = circle(X, Y, cx, cy, s * 0.2)
    glint = circle(X, Y, cx - s * 0.14, cy - s * 0.14, s * 0.09)
    return [(white, WHITE, {"light": 0.0, "dark": 0.12}), (iris, rgb("blue"), {}),
            (pupil, INK, {"light": 0.1, "dark": 0.0}), (glint, WHITE, {"dark": 0.0})]


def binoculars(X, Y, cx, cy, s):
    lenses = union(circle(X, Y, cx - s * 0.46, cy + s * 0.25, s * 0.42),
                   circle(X, Y, cx + s * 0.46, cy + s * 0.25, s * 0.42))
    tubes = union(rrect(X, Y, cx - s * 0.46, cy - s * 0.25, s * 0.56, s * 0.8, s * 0.16),
                  rrect(X, Y, cx + s * 0.46, cy - s * 0.25, s * 0.56, s * 0.8, s * 0.16),
                  rrect(X, Y, cx, cy - s * 0.1, s * 0.5, s * 0.3, s * 0.08))
    glass = union(circle(X, Y, cx - s * 0.46, cy + s * 0.25, s * 0.25),
                  circle(X, Y, cx + s * 0.46, cy + s * 0.25, s * 0.25))
    return [(union(tubes, lenses), rgb("purple"), {}), (glass, rgb("sky"), {"light": 0.5})]


def _shield_pts(cx, cy, s):
    top = cy - s * 0.92
    pts = [(cx, top)]
    pts += bezier((cx, top), (cx + s * 0.45, cy - s * 0.72), (cx + s * 0.8, cy - s * 0.78),
                  (cx + s * 0.82, cy - s * 0.7), 6)[1:]
    pts += bezier((cx + s * 0.82, cy - s * 0.7), (cx + s * 0.85, cy + s * 0.2),
                  (cx + s * 0.5, cy + s * 0.7), (cx, cy + s * 0.98), 10)[1:]
    pts += bezier((cx, cy + s * 0.98), (cx - s * 0.5, cy + s * 0.7), (cx - s * 0.85, cy + s * 0.2),
                  (cx - s * 0.82, cy - s * 0.7), 10)[1:]
    pts += bezier((cx - s * 0.82, cy - s * 0.7), (cx - s * 0.8, cy - s * 0.78),
                  (cx - s * 0.45, cy - s * 0.72), (cx, top), 6)[1:-1]
    return pts


def shield(X, Y, cx, cy, s):
    outer = polygon(X, Y, _shield_pts(cx, cy, s))
    inner = polygon(X, Y, _shield_pts(cx, cy + s * 0.02, s * 0.68))
    half = inter(inner, X - cx)
    return [(outer, GOLD, {}), (inner, Y_, {"light": 0.4}), (half, GOLD, {"light": 0.3})]


def cross(X, Y, cx, cy, s):
    k = s * 0.62
    d = union(segment(X, Y, cx - k, cy - k, cx + k, cy + k, s * 0.2),
              segment(X, Y, cx - k, cy + k, cx + k, cy - k, s * 0.2))
    return [(d, WHITE, {"dark": 0.12})]


def check(X, Y, cx, cy, s):
    pts = [(cx - s * 0.66, cy + s * 0.02), (cx - s * 0.2, cy + s * 0.5), (cx + s * 0.7, cy - s * 0.5)]
    return [(polyline(X, Y, pts, s * 0.19), rgb("green"), {})]


def lock(X, Y, cx, cy, s):
    shackle = arc(X, Y, cx, cy - s * 0.3, s * 0.42, 180, 360, s * 0.2)
    shackle = union(shackle, rrect(X, Y, cx - s * 0.42, cy - s * 0.1, s * 0.2, s * 0.4, s * 0.05),
                    rrect(X, Y, cx + s * 0.42, cy - s * 0.1, s * 0.2, s * 0.4, s * 0.05))
    body = rrect(X, Y, cx, cy + s * 0.35, s * 1.5, s * 1.05, s * 0.22)
    hole = union(circle(X, Y, cx, cy + s * 0.26, s * 0.14),
                 polygon(X, Y, [(cx - s * 0.07, cy + s * 0.28), (cx + s * 0.07, cy + s * 0.28),
                                (cx + s * 0.1, cy + s * 0.6), (cx - s * 0.1, cy + s * 0.6)]))
    return [(shackle, rgb("grey"), {}), (body, GOLD, {}), (hole, INK, {"light": 0, "dark": 0})]


def star(X, Y, cx, cy, s):
    d = polygon(X, Y, star_points(cx, cy + s * 0.06, s * 1.0, s * 0.48)) - s * 0.06
    return [(d, Y_, {})]


def gear(X, Y, cx, cy, s):
    d = circle(X, Y, cx, cy, s * 0.68)
    for k in range(8):
        Xr, Yr = rotate(X, Y, cx, cy, k * 45.0)
        d = union(d, rrect(Xr, Yr, cx, cy - s * 0.74, s * 0.36, s * 0.5, s * 0.08))
    d = sub(d, circle(X, Y, cx, cy, s * 0.28))
    return [(d, rgb("#8FA3B8"), {})]


def speaker(X, Y, cx, cy, s, on=True):
    ox = cx - s * 0.32
    body = union(rrect(X, Y, ox - s * 0.34, cy, s * 0.42, s * 0.62, s * 0.1),
                 polygon(X, Y, [(ox - s * 0.2, cy - s * 0.3), (ox + s * 0.32, cy - s * 0.74),
                                (ox + s * 0.32, cy + s * 0.74), (ox - s * 0.2, cy + s * 0.3)]) - s * 0.04)
    layers = [(body, WHITE, {"dark": 0.15})]
    if on:
        waves = union(arc(X, Y, ox + s * 0.32, cy, s * 0.42, -45, 45, s * 0.16),
                      arc(X, Y, ox + s * 0.32, cy, s * 0.8, -45, 45, s * 0.16))
        layers.append((waves, WHITE, {"dark": 0.15}))
    else:
        k = s * 0.28
        x0 = cx + s * 0.55
        d = union(segment(X, Y, x0 - k, cy - k, x0 + k, cy + k, s * 0.13),
                  segment(X, Y, x0 - k, cy + k, x0 + k, cy - k, s * 0.13))
        layers.append((d, rgb("red"), {}))
    return layers


def speaker_off(X, Y, cx, cy, s):
    return speaker(X, Y, cx, cy, s, on=False)


def music(X, Y, cx, cy, s, on=True):
    heads = union(ellipse(X, Y, cx - s * 0.45, cy + s * 0.58, s * 0.3, s * 0.23),
                  ellipse(X, Y, cx + s * 0.45, cy + s * 0.42, s * 0.3, s * 0.23))
    stems = union(rrect(X, Y, cx - s * 0.22, cy - s * 0.05, s * 0.14, s * 1.2, s * 0.05),
                  rrect(X, Y, cx + s * 0.68, cy - s * 0.2, s * 0.14, s * 1.2, s * 0.05))
    beam = polygon(X, Y, [(cx - s * 0.29, cy - s * 0.55), (cx + s * 0.75, cy - s * 0.8),
                          (cx + s * 0.75, cy - s * 0.5), (cx - s * 0.29, cy - s * 0.25)])
    layers = [(union(heads, stems, beam), WHITE, {"dark": 0.15})]
    if not on:
        layers.append((segment(X, Y, cx - s * 0.85, cy - s * 0.85, cx + s * 0.85, cy + s * 0.85,
                               s * 0.12), rgb("red"), {}))
    return layers


def music_off(X, Y, cx, cy, s):
    return music(X, Y, cx, cy, s, on=False)


def haptics(X, Y, cx, cy, s):
    phone = rrect(X, Y, cx, cy, s * 0.8, s * 1.5, s * 0.18)
    screen = rrect(X, Y, cx, cy - s * 0.05, s * 0.56, s * 1.05, s * 0.06)
    waves = union(arc(X, Y, cx - s * 0.2, cy, s * 0.75, 150, 210, s * 0.13),
                  arc(X, Y, cx + s * 0.2, cy, s * 0.75, -30, 30, s * 0.13))
    return [(phone, rgb("ink_soft"), {}), (screen, rgb("sky"), {"light": 0.4}),
            (waves, WHITE, {"dark": 0.15})]


def play(X, Y, cx, cy, s):
    pts = [(cx - s * 0.5, cy - s * 0.78), (cx + s * 0.82, cy), (cx - s * 0.5, cy + s * 0.78)]
    return [(polygon(X, Y, pts) - s * 0.1, WHITE, {"dark": 0.12})]


def video(X, Y, cx, cy, s):
    body = rrect(X, Y, cx - s * 0.12, cy, s * 1.35, s * 1.1, s * 0.22)
    lens = polygon(X, Y, [(cx + s * 0.5, cy - s * 0.12), (cx + s * 0.95, cy - s * 0.42),
                          (cx + s * 0.95, cy + s * 0.42), (cx + s * 0.5, cy + s * 0.12)]) - s * 0.05
    tri = polygon(X, Y, [(cx - s * 0.38, cy - s * 0.28), (cx + s * 0.12, cy),
                         (cx - s * 0.38, cy + s * 0.28)]) - s * 0.04
    return [(union(body, lens), rgb("orange"), {}), (tri, WHITE, {"dark": 0.1})]


def heart_(X, Y, cx, cy, s):
    return [(heart(X, Y, cx, cy + s * 0.04, s * 0.78), rgb("red"), {})]


def crown(X, Y, cx, cy, s):
    pts = [(cx - s * 0.85, cy + s * 0.55), (cx - s * 0.95, cy - s * 0.45), (cx - s * 0.45, cy + s * 0.02),
           (cx, cy - s * 0.7), (cx + s * 0.45, cy + s * 0.02), (cx + s * 0.95, cy - s * 0.45),
           (cx + s * 0.85, cy + s * 0.55)]
    d = polygon(X, Y, pts) - s * 0.04
    band = inter(d, np.abs(Y - (cy + s * 0.38)) - s * 0.14)
    balls = union(circle(X, Y, cx - s * 0.95, cy - s * 0.5, s * 0.14), circle(X, Y, cx, cy - s * 0.75, s * 0.14),
                  circle(X, Y, cx + s * 0.95, cy - s * 0.5, s * 0.14))
    gem = circle(X, Y, cx, cy + s * 0.38, s * 0.11)
    return [(d, Y_, {}), (band, GOLD, {}), (balls, WHITE, {"dark": 0.1}), (gem, rgb("pink"), {})]


def trophy(X, Y, cx, cy, s):
    yc = cy - s * 0.55
    cup = union(inter(circle(X, Y, cx, yc, s * 0.6), yc - Y),
                rrect(X, Y, cx, cy - s * 0.7, s * 1.2, s * 0.32, s * 0.06))
    handles = union(arc(X, Y, cx - s * 0.62, cy - s * 0.42, s * 0.24, 90, 270, s * 0.12),
                    arc(X, Y, cx + s * 0.62, cy - s * 0.42, s * 0.24, -90, 90, s * 0.12))
    stem = rrect(X, Y, cx, cy + s * 0.32, s * 0.22, s * 0.5, s * 0.05)
    base = rrect(X, Y, cx, cy + s * 0.72, s * 0.95, s * 0.3, s * 0.1)
    st = polygon(X, Y, star_points(cx, cy - s * 0.38, s * 0.26, s * 0.12))
    return [(union(handles, stem), GOLD, {}), (cup, Y_, {}), (base, rgb("purple"), {}),
            (st, WHITE, {"dark": 0.05})]


def dot(X, Y, cx, cy, s):
    return [(circle(X, Y, cx, cy, s * 0.7), WHITE, {"dark": 0.08})]


def arrow(X, Y, cx, cy, s, direction=1):
    pts = [(-0.75, -0.2), (0.05, -0.2), (0.05, -0.7), (0.85, 0.0), (0.05, 0.7), (0.05, 0.2), (-0.75, 0.2)]
    pts = [(cx + direction * x * s, cy + y * s) for x, y in pts]
    return [(polygon(X, Y, pts) - s * 0.06, WHITE, {"dark": 0.12})]


def arrow_left(X, Y, cx, cy, s):
    return arrow(X, Y, cx, cy, s, -1)


def arrow_right(X, Y, cx, cy, s):
    return arrow(X, Y, cx, cy, s, 1)


def bag(X, Y, cx, cy, s):
    body = polygon(X, Y, [(cx - s * 0.72, cy - s * 0.32), (cx + s * 0.72, cy - s * 0.32),
                          (cx + s * 0.85, cy + s * 0.85), (cx - s * 0.85, cy + s * 0.85)]) - s * 0.06
    handle = arc(X, Y, cx, cy - s * 0.32, s * 0.36, 180, 360, s * 0.14)
    return [(handle, rgb("pink_dark"), {}), (body, rgb("pink"), {})]


def shirt(X, Y, cx, cy, s):
    pts = [(-0.35, -0.8), (-0.95, -0.45), (-0.7, 0.0), (-0.5, -0.12), (-0.5, 0.85), (0.5, 0.85),
           (0.5, -0.12), (0.7, 0.0), (0.95, -0.45), (0.35, -0.8), (0.0, -0.55)]
    d = polygon(X, Y, [(cx + x * s, cy + y * s) for x, y in pts]) - s * 0.05
    stripe = inter(d, np.abs(Y - (cy + s * 0.25)) - s * 0.12)
    return [(d, rgb("blue"), {}), (stripe, WHITE, {"dark": 0.1})]


def stats(X, Y, cx, cy, s):
    bars = union(rrect(X, Y, cx - s * 0.55, cy + s * 0.3, s * 0.4, s * 0.9, s * 0.1),
                 rrect(X, Y, cx, cy, s * 0.4, s * 1.5, s * 0.1),
                 rrect(X, Y, cx + s * 0.55, cy + s * 0.15, s * 0.4, s * 1.2, s * 0.1))
    return [(bars, rgb("teal"), {})]


def gift(X, Y, cx, cy, s):
    box = rrect(X, Y, cx, cy + s * 0.3, s * 1.45, s * 1.0, s * 0.12)
    lid = rrect(X, Y, cx, cy - s * 0.28, s * 1.7, s * 0.42, s * 0.12)
    ribbon = union(inter(union(box, lid), np.abs(X - cx) - s * 0.16))
    bow = union(ellipse(X, Y, cx - s * 0.34, cy - s * 0.65, s * 0.34, s * 0.2),
                ellipse(X, Y, cx + s * 0.34, cy - s * 0.65, s * 0.34, s * 0.2))
    return [(box, rgb("red"), {}), (lid, rgb("red"), {"light": 0.4}), (bow, Y_, {}), (ribbon, Y_, {})]


def clock(X, Y, cx, cy, s):
    face = circle(X, Y, cx, cy + s * 0.06, s * 0.84)
    inner = circle(X, Y, cx, cy + s * 0.06, s * 0.64)
    hands = union(segment(X, Y, cx, cy + s * 0.06, cx, cy - s * 0.38, s * 0.09),
                  segment(X, Y, cx, cy + s * 0.06, cx + s * 0.3, cy + s * 0.2, s * 0.09))
    return [(face, rgb("blue"), {}), (inner, WHITE, {"dark": 0.08}), (hands, INK, {"light": 0, "dark": 0})]


def sparkle(X, Y, cx, cy, s):
    pts = []
    for i in range(8):
        r = s if i % 2 == 0 else s * 0.26
        a = math.radians(-90 + i * 45)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [(polygon(X, Y, pts), WHITE, {"dark": 0.0})]


def coin(X, Y, cx, cy, s):
    """The soft currency: a gold coin with a worm-face emblem."""
    rim = circle(X, Y, cx, cy, s * 0.92)
    face = circle(X, Y, cx, cy, s * 0.7)
    st = polygon(X, Y, star_points(cx, cy + s * 0.04, s * 0.46, s * 0.22)) - s * 0.02
    return [(rim, GOLD, {"light": 0.45, "dark": 0.25}), (face, Y_, {"light": 0.1, "dark": 0.1}),
            (st, rgb("#FFF2B0"), {"light": 0.3, "dark": 0.15})]


SYMBOLS = {
    "bolt": bolt, "chevrons": chevrons, "magnet": magnet, "eye": eye, "binoculars": binoculars,
    "shield": shield, "cross": cross, "check": check, "lock": lock, "star": star, "gear": gear,
    "sound_on": speaker, "sound_off": speaker_off, "music_on": music, "music_off": music_off,
    "haptics": haptics, "play": play, "video": video, "heart": heart_, "crown": crown,
    "trophy": trophy, "dot": dot, "arrow_left": arrow_left, "arrow_right": arrow_right,
    "bag": bag, "shirt": shirt, "stats": stats, "gift": gift, "clock": clock, "sparkle": sparkle,
    "coin": coin,
}


def draw(cv, name, cx, cy, s, ow=None, drop=True, outline=INK):
    """Draws symbol name into cv, centred on (cx, cy) with half-size s."""
    ow = s * 0.1 if ow is None else ow
    m = s * 1.3 + ow
    cv = cv.region(cx - m, cy - m, cx + m, cy + m + s * 0.2)
    X, Y = cv.xy
    layers = SYMBOLS[name](X, Y, cx, cy, s)
    u = union(*[d for d, _, _ in layers])
    if drop:
        shadow(cv, u - ow, dy=s * 0.08, alpha=0.25, soft=s * 0.08)
    if ow > 0:
        cv.fill(u - ow, outline)
    for d, col, opt in layers:
        toon(cv, d, col, light=opt.get("light", 0.3), dark=opt.get("dark", 0.2))
    # one gloss over the whole symbol
    g = inter(u + s * 0.08, ellipse(X, Y, cx - s * 0.15, cy - s * 0.55, s * 0.75, s * 0.32))
    cv.fill(g, WHITE, alpha=0.28, soft=s * 0.08)


def render(name, size, margin=0.14, **kw):
    cv = Canvas(size, size)
    c = size / 2.0
    draw(cv, name, c, c - size * 0.02, size * (0.5 - margin), **kw)
    return cv.image()
