"""Arena pickups: food pellets, boost badges, the invulnerability bubble, the score
sparkle and the player's direction arrow.

World sizes (a pickup is shown at scale 2): a food pellet is 64 px at PPU_FOOD, a boost
badge 128 px at PPU_BOOST. The bubble sits on the worm's head and takes its scale.
"""
import numpy as np

import icons
from canvas import Canvas, arc, circle, ellipse, glow, inter, polygon, shadow, smoothstep, vgrad
from palette import INK, WHITE, darken, lighten, rgb

PPU_FOOD = 200
PPU_BOOST = 256
PPU_BUBBLE = 144
PPU_FX = 128

FOOD_COLORS = ["#FF5B5F", "#FF9838", "#FFD33D", "#62D54B", "#3FAAF5", "#C77DFF"]

# Boost item UID -> (effect implementation UID, symbol, badge colour). The implementation
# UID names the icon file T_<ImplUID>.png that the HUD and the lobby load.
BOOSTS = [
    ("SpeedUp", "SPEED_MF", "bolt", "#FF5B5F"),
    ("PickupRadiusInc", "PICKUP_RADIUS_MF", "magnet", "#2FCDB8"),
    ("CameraFOVInc", "CAM_FOV_MF", "eye", "#9D61E8"),
    ("Invulnerability", "INVULNERABILITY", "shield", "#3FAAF5"),
]
# Pool tag suffix of each boost pickup (Pickup_Boost_<suffix>).
POOL_SUFFIX = {"SpeedUp": "SpeedUp", "PickupRadiusInc": "PickupRadius",
               "CameraFOVInc": "CamFOV", "Invulnerability": "Invulnerability"}


def food(color, size=64):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    col = rgb(color)
    r = size * 0.26
    d = circle(X, Y, c, c, r)
    glow(cv, d, lighten(col, 0.2), size * 0.12, alpha=0.65)
    cv.fill(d - 2.5, darken(col, 0.45))
    rr = np.clip(np.hypot(X - (c - r * 0.3), Y - (c - r * 0.35)) / (r * 1.6), 0, 1)[..., None]
    field = np.asarray(lighten(col, 0.55), np.float32) * (1 - rr) + np.asarray(darken(col, 0.15), np.float32) * rr
    cv.fill(d, field)
    cv.fill(ellipse(X, Y, c - r * 0.32, c - r * 0.38, r * 0.34, r * 0.24), WHITE, alpha=0.85, soft=1.0)
    return cv.image()


def badge(symbol, color, size=128, halo=True):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    col = rgb(color)
    R = size * 0.4
    d = circle(X, Y, c, c, R)
    if halo:
        glow(cv, d, lighten(col, 0.3), size * 0.07, alpha=0.8)
    else:
        shadow(cv, d - 5, dy=4, alpha=0.25, soft=5)
    cv.fill(d - 5, INK)
    cv.fill(d, WHITE)
    inner = circle(X, Y, c, c, R - 7)
    cv.fill(inner, vgrad(Y, c - R, c + R, lighten(col, 0.3), darken(col, 0.25)))
    cv.fill(inter(inner + 4, ellipse(X, Y, c, c - R * 0.5, R * 0.72, R * 0.38)), WHITE, alpha=0.3, soft=2)
    icons.draw(cv, symbol, c, c + 1, R * 0.6, ow=R * 0.07, drop=False)
    return cv.image()


def bubble(size=256):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    R = size / 2 - 16
    col = rgb("#7FF3FF")
    d = circle(X, Y, c, c, R)
    glow(cv, d, col, 10, alpha=0.7)
    r = np.hypot(X - c, Y - c) / R
    body = (smoothstep(0.55, 1.0, r) * 0.55 + 0.08) * (d < 0)
    cv.over((body * np.clip(0.5 - d * 4, 0, 1)).astype(np.float32), col)
    cv.fill(np.abs(d + 3) - 3, lighten(col, 0.5), alpha=0.95)
    cv.fill(arc(X, Y, c, c, R * 0.78, 200, 250, 9), WHITE, alpha=0.85)
    cv.fill(circle(X, Y, c + R * 0.5, c + R * 0.52, 7), WHITE, alpha=0.6)
    return cv.image()


def sparkle(size=64):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    layers = icons.sparkle(X, Y, c, c, size * 0.42)
    d = layers[0][0]
    glow(cv, d, rgb("#FFF2A8"), size * 0.1, alpha=0.8)
    cv.fill(d, WHITE)
    cv.fill(circle(X, Y, c, c, size * 0.08), rgb("#FFF2A8"), soft=2)
    return cv.image()


def arrow(size=96):
    """The direction indicator; it points up (+Y), the way the player steers."""
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    pts = [(c, 10), (size - 12, size - 26), (c, size - 42), (12, size - 26)]
    d = polygon(X, Y, pts) - 4
    shadow(cv, d - 4, dy=3, alpha=0.25, soft=4)
    cv.fill(d - 4, INK, alpha=0.85)
    cv.fill(d, vgrad(Y, 10, size - 26, WHITE, rgb("#D6E4F5")))
    return cv.image()


def atlas_jobs():
    """(sprite name, callable, args, kwargs, pivot, ppu) for the Pickups atlas."""
    out = []
    for i, col in enumerate(FOOD_COLORS):
        out.append(("Food_%d" % i, food, (col,), {}, PPU_FOOD))
    for uid, impl, sym, col in BOOSTS:
        out.append(("Boost_" + POOL_SUFFIX[uid], badge, (sym, col), {}, PPU_BOOST))
    out.append(("Bubble", bubble, (), {}, PPU_BUBBLE))
    out.append(("Sparkle", sparkle, (), {}, PPU_FX))
    out.append(("Arrow", arrow, (), {}, PPU_FX))
    return out


def icon_jobs():
    """(path under content, callable, args, kwargs) of the boost icons."""
    return [("Assets/Tarsel/Art/Playground/Boosts/T_%s.png" % impl, badge, (sym, col),
             {"halo": False}) for uid, impl, sym, col in BOOSTS]
