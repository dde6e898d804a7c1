"""Match effects: the burst a worm leaves where it dies.

Two white sprites the game tints and animates: a shock ring that swells and fades, and a
four-pointed spark of which several fly outward. Both are drawn white so one pair serves
every skin colour (the game tints them with the dead worm's colour and blends additively).
"""
import numpy as np

from canvas import Canvas, circle, glow, polygon
from palette import WHITE, rgb

FX_DIR = "Assets/Tarsel/Art/Playground/FX"
PPU_FX = 128


def burst_ring(size=192):
    """A soft-edged ring with a faint inner glow; 1.5 world units across at PPU_FX."""
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    r = size * 0.40
    ring = np.abs(circle(X, Y, c, c, r)) - size * 0.045
    glow(cv, ring, rgb("#FFFFFF"), size * 0.06, alpha=0.55)
    cv.fill(ring, WHITE, soft=1.5)
    cv.fill(circle(X, Y, c, c, r * 0.92), WHITE, alpha=0.12, soft=size * 0.08)
    return cv.image()


def burst_spark(size=64):
    """A four-pointed star with a round hot centre."""
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    long_, thin = size * 0.46, size * 0.11
    pts = [(c, c - long_), (c + thin, c - thin), (c + long_, c), (c + thin, c + thin),
           (c, c + long_), (c - thin, c + thin), (c - long_, c), (c - thin, c - thin)]
    d = polygon(X, Y, pts)
    glow(cv, d, rgb("#FFFFFF"), size * 0.08, alpha=0.6)
    cv.fill(d, WHITE, soft=1.0)
    cv.fill(circle(X, Y, c, c, size * 0.12), WHITE, soft=2.0)
    return cv.image()


SPRITES = {
    "T_DeathBurstRing": burst_ring,
    "T_DeathBurstSpark": burst_spark,
}


def jobs():
    """(name, callable) of every effect sprite, in a fixed order."""
    return [(name, SPRITES[name]) for name in sorted(SPRITES)]


def save(res, p, output):
    """Writes the effect sprites; returns what the contact sheet shows."""
    shown = []
    for name, _ in jobs():
        img = res["fx:" + name]
        output.save_sprite(img, p(FX_DIR, name + ".png"), ppu=PPU_FX)
        shown.append((name, img))
    return shown
