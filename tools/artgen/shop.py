"""Shop offer pictures (ShopResources/<UID>.png) and the application icon."""
import math

import numpy as np
from PIL import Image

import icons
import pickups
import skins
from canvas import Canvas, ellipse, rrect, spot, vgrad
from palette import INK, WHITE, rgb

SHOP = 256
GOLD, GOLD_DARK, GOLD_LIGHT = rgb("gold"), rgb("gold_dark"), rgb("#FFF0A0")


def _coin_side(cv, cx, cy, rx=34, ry=12, t=9):
    """One coin seen from the side, its top face at (cx, cy)."""
    X, Y = cv.xy
    cv = cv.region(cx - rx - 8, cy - ry - 8, cx + rx + 8, cy + ry + t + 8)
    X, Y = cv.xy
    edge = np.minimum(np.minimum(ellipse(X, Y, cx, cy + t, rx, ry),
                                 rrect(X, Y, cx, cy + t / 2, 2 * rx, t, 0)), ellipse(X, Y, cx, cy, rx, ry))
    cv.fill(edge - 4, INK)
    cv.fill(edge, vgrad(Y, cy, cy + t + ry, GOLD, GOLD_DARK))
    top = ellipse(X, Y, cx, cy, rx, ry)
    cv.fill(top, vgrad(Y, cy - ry, cy + ry, GOLD_LIGHT, rgb("yellow")))
    cv.fill(np.abs(ellipse(X, Y, cx, cy, rx * 0.7, ry * 0.7)) - 1.6, GOLD, alpha=0.9)


def _stack(cv, cx, base_y, n):
    for k in range(n):
        _coin_side(cv, cx, base_y - k * 11)


def coins(stacks, loose, sparkle=False):
    cv = Canvas(SHOP, SHOP)
    X, Y = cv.xy
    spot(cv, SHOP / 2, SHOP / 2 + 10, 120, rgb("#FFF2A8"), alpha=0.8)
    cv.fill(ellipse(X, Y, SHOP / 2, SHOP - 40, 100, 16), INK, alpha=0.15, soft=8)
    for cx, by, n in stacks:
        _stack(cv, cx, by, n)
    for cx, cy, s in loose:
        icons.draw(cv, "coin", cx, cy, s, ow=4, drop=False)
    if sparkle:
        for sx, sy, s in ((SHOP * 0.8, SHOP * 0.22, 18), (SHOP * 0.2, SHOP * 0.35, 12)):
            icons.draw(cv, "sparkle", sx, sy, s, ow=0, drop=False)
    return cv.image()


def coin_pack():
    return coins([(96, 196, 4), (156, 190, 6)], [(70, 204, 26), (180, 208, 24)], sparkle=True)


def boost(symbol, color):
    """One boost's badge on a halo of its own colour, as the boost pickups look in the arena."""
    cv = Canvas(SHOP, SHOP)
    spot(cv, 128, 132, 124, rgb(color), alpha=0.45)
    img = pickups.badge(symbol, color, size=176, halo=False)
    cv.stamp(img, 128 - 88, 132 - 88)
    for sx, sy, s in ((204, 58, 20), (50, 76, 13), (212, 196, 11)):
        icons.draw(cv, "sparkle", sx, sy, s, ow=0, drop=False)
    return cv.image()


# Picture of each shop offer by the offer's UID (content/Config/ShopConfig.json uses the same UIDs):
# the drawing function and its arguments.
BOOST_PICTURES = {"SpeedUp": "shop_boost_speed", "PickupRadiusInc": "shop_boost_magnet",
                  "CameraFOVInc": "shop_boost_view", "Invulnerability": "shop_boost_shield"}
SHOP_ITEMS = {"shop_coins": (coin_pack, ())}
SHOP_ITEMS.update({BOOST_PICTURES[uid]: (boost, (sym, col)) for uid, _impl, sym, col in pickups.BOOSTS})


def app_icon(size=512):
    """The launcher icon: a green worm swinging up toward a food pellet on a sky gradient."""
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    cv.fill(rrect(X, Y, c, c, size + 4, size + 4, 0), vgrad(Y, 0, size, rgb("#6CD0FF"), rgb("#2F7FE0")))
    ang = np.degrees(np.arctan2(Y - c * 0.7, X - c * 1.3))
    wedge = np.abs(((ang + 9) % 36.0) - 18.0) - 7.0
    cv.over((np.clip(0.5 - wedge * 0.3, 0, 1) * 0.1).astype(np.float32), WHITE)
    skin = skins.SKINS[0]
    body = skins.draw_body(skin, scale=2)
    head = skins.draw_head(skin, scale=2)
    # an S-curve from the tail end (bottom left) to the head (upper right)
    n = 22
    pts = []
    for i in range(n):
        t = i / (n - 1)
        x = 60 + 250 * t
        y = 470 - 250 * t - 70 * math.sin(t * math.pi * 1.5)
        pts.append((x, y))
    food = pickups.food(pickups.FOOD_COLORS[2], size=64).resize((150, 150), Image.LANCZOS)
    cv.stamp(food, 392 - 75, 92 - 75)
    for i in range(n - 1):
        x, y = pts[i]
        nx, ny = pts[i + 1]
        rot = math.degrees(math.atan2(nx - x, -(ny - y)))
        k = 0.5 + 0.4 * (i / (n - 1))
        img = body.resize((int(body.width * k), int(body.height * k)), Image.LANCZOS)
        img = img.rotate(-rot, resample=Image.BICUBIC, expand=True)
        cv.stamp(img, x - img.width / 2, y - img.height / 2)
    x, y = pts[-1]
    fx, fy = 392, 92
    rot = math.degrees(math.atan2(fx - x, -(fy - y)))
    img = head.resize((int(head.width * 0.85), int(head.height * 0.85)), Image.LANCZOS)
    img = img.rotate(-rot, resample=Image.BICUBIC, expand=True)
    cv.stamp(img, x - img.width / 2, y - img.height / 2)
    return cv.image()
