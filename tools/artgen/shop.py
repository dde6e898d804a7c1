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


def coins_small():
    return coins([(128, 190, 3)], [(92, 196, 26)])


def coins_medium():
    return coins([(96, 196, 4), (156, 190, 6)], [(70, 204, 26), (180, 208, 24)])


def coins_large():
    return coins([(70, 200, 5), (128, 188, 9), (186, 198, 6)],
                 [(52, 210, 24), (206, 214, 22), (120, 214, 26), (160, 94, 22)], sparkle=True)


def boost_pack():
    cv = Canvas(SHOP, SHOP)
    X, Y = cv.xy
    spot(cv, 128, 128, 124, rgb("#BFF4FF"), alpha=0.8)
    spots = [(84, 88, -12), (172, 88, 12), (84, 172, -6), (172, 172, 8)]
    for (uid, impl, sym, col), (x, y, rot) in zip(pickups.BOOSTS, spots):
        img = pickups.badge(sym, col, size=112, halo=False).rotate(rot, resample=Image.BICUBIC)
        cv.stamp(img, x - 56, y - 56)
    return cv.image()


def skin_pack():
    cv = Canvas(SHOP, SHOP)
    X, Y = cv.xy
    spot(cv, 128, 128, 124, rgb("#E3C8FF"), alpha=0.8)
    picks = [("6", 70, 150, -18), ("14", 128, 110, 0), ("10", 186, 150, 18)]
    by_uid = {s["UID"]: s for s in skins.SKINS}
    for uid, x, y, rot in (picks[0], picks[2], picks[1]):
        head = skins.draw_head(by_uid[uid]).rotate(rot, resample=Image.BICUBIC)
        cv.stamp(head, x - head.width / 2, y - head.height / 2)
    return cv.image()


def supply():
    cv = Canvas(SHOP, SHOP)
    X, Y = cv.xy
    spot(cv, 128, 130, 124, rgb("#FFF2A8"), alpha=0.8)
    icons.draw(cv, "gift", 128, 136, 86, ow=7)
    for sx, sy, s in ((206, 60, 20), (46, 84, 14), (214, 180, 12)):
        icons.draw(cv, "sparkle", sx, sy, s, ow=0, drop=False)
    return cv.image()


SHOP_ITEMS = {
    "shop_coins_small": coins_small,
    "shop_coins_medium": coins_medium,
    "shop_coins_large": coins_large,
    "shop_boost_pack": boost_pack,
    "shop_skin_pack": skin_pack,
    "shop_supply": supply,
}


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
