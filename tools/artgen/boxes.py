"""Lobby box art for the UI atlas: the daily gift (a wrapped present) and the supply crate,
each closed and opened. Same toon style and outline as the chests of ui.py."""
import numpy as np

import icons
from canvas import Canvas, ellipse, inter, polygon, rrect, shadow, spot, toon, union
from palette import INK, WHITE, darken, rgb

OW = 6.0


def _coins(cv, cx, top, spread=1.0):
    for ox, oy, s in [(-44, -4, 18), (-12, -16, 20), (20, -6, 20), (48, -14, 17), (2, 6, 17)]:
        icons.draw(cv, "coin", cx + ox * spread, top + oy, s, drop=False, ow=3.5)
    for sx, sy, s in ((cx + 70, top - 50, 14), (cx - 74, top - 62, 11), (cx + 6, top - 70, 9)):
        icons.draw(cv, "sparkle", sx, sy, s, ow=0, drop=False)


def gift(opened, w=256, h=232):
    """The daily gift: a red present with a yellow ribbon and bow; opened, the lid floats tilted
    above a box full of coins."""
    red, ribbon = rgb("#FF5B5F"), rgb("#FFD33D")
    cv = Canvas(w, h)
    X, Y = cv.xy
    cx = w / 2
    bw, bh = 176, 110
    by = h - 22 - bh / 2
    top = by - bh / 2
    body = rrect(X, Y, cx, by, bw, bh, 14)
    if opened:
        spot(cv, cx, top - 6, 118, rgb("#FFF2A8"), alpha=0.9)
        lid = polygon(X, Y, [(cx - 104, top - 62), (cx + 84, top - 90), (cx + 90, top - 56),
                             (cx - 98, top - 28)]) - 6
    else:
        lid = rrect(X, Y, cx, top - 10, bw + 24, 44, 12)
    u = union(body, lid)
    shadow(cv, u - OW, dy=6, alpha=0.25, soft=8)
    cv.fill(ellipse(X, Y, cx, h - 16, bw * 0.6, 12), INK, alpha=0.18, soft=6)
    cv.fill(u - OW, INK)
    toon(cv, body, red, light=0.22, dark=0.3)
    if opened:
        mouth = rrect(X, Y, cx, top + 4, bw - 18, 20, 8)
        cv.fill(mouth - 3, INK)
        cv.fill(mouth, darken(red, 0.6))
        _coins(cv, cx, top)
    toon(cv, lid, red, light=0.3, dark=0.25)
    # ribbon: one band down the box, one across the lid
    band = inter(body, np.abs(X - cx) - 15)
    cv.fill(band - 3, INK)
    toon(cv, band, ribbon, light=0.35, dark=0.2)
    if not opened:
        lid_band = inter(lid, np.abs(X - cx) - 15)
        cv.fill(lid_band - 3, INK)
        toon(cv, lid_band, ribbon, light=0.35, dark=0.2)
        bow = union(ellipse(X, Y, cx - 26, top - 44, 28, 18), ellipse(X, Y, cx + 26, top - 44, 28, 18))
        knot = ellipse(X, Y, cx, top - 40, 14, 13)
        cv.fill(union(bow, knot) - 4, INK)
        toon(cv, bow, ribbon, light=0.35, dark=0.25)
        toon(cv, knot, darken(ribbon, 0.1), light=0.3, dark=0.2)
        cv.fill(ellipse(X, Y, cx - 34, top - 50, 9, 5), WHITE, alpha=0.55, soft=2)
    return cv.image()


def crate(opened, w=256, h=232):
    """The supply crate: a wooden crate with green corner plates and a bolt emblem; opened, its lid
    leans against the back and boosts and coins show inside."""
    wood, plate, mark = rgb("#D89B55"), rgb("#62D54B"), rgb("#FFFFFF")
    cv = Canvas(w, h)
    X, Y = cv.xy
    cx = w / 2
    bw, bh = 192, 126
    by = h - 20 - bh / 2
    top = by - bh / 2
    body = rrect(X, Y, cx, by, bw, bh, 10)
    if opened:
        spot(cv, cx, top - 8, 116, rgb("#E6FFD0"), alpha=0.85)
        lid = polygon(X, Y, [(cx - 92, top - 70), (cx + 92, top - 70), (cx + 100, top + 2),
                             (cx - 100, top + 2)]) - 4
    else:
        lid = rrect(X, Y, cx, top - 8, bw + 14, 34, 8)
    u = union(body, lid)
    shadow(cv, u - OW, dy=6, alpha=0.25, soft=8)
    cv.fill(ellipse(X, Y, cx, h - 14, bw * 0.58, 12), INK, alpha=0.18, soft=6)
    cv.fill(u - OW, INK)
    toon(cv, lid, darken(wood, 0.25 if opened else 0.0), light=0.25, dark=0.25)
    toon(cv, body, wood, light=0.2, dark=0.3)
    # planks
    for k in (-1, 1):
        seam = inter(body, np.abs(Y - (by + k * bh / 6)) - 2.5)
        cv.fill(seam, darken(wood, 0.45))
    # corner plates
    for sx in (-1, 1):
        for sy in (-1, 1):
            p = rrect(X, Y, cx + sx * (bw / 2 - 18), by + sy * (bh / 2 - 18), 30, 30, 6)
            cv.fill(p - 3, INK)
            toon(cv, p, plate, light=0.35, dark=0.25)
    if opened:
        mouth = rrect(X, Y, cx, top + 6, bw - 16, 22, 6)
        cv.fill(mouth - 3, INK)
        cv.fill(mouth, darken(wood, 0.65))
        _coins(cv, cx, top, 0.9)
        for name, ox in (("bolt", -58), ("shield", 60)):
            icons.draw(cv, name, cx + ox, top - 22, 22, drop=False, ow=3.5)
    else:
        emblem = ellipse(X, Y, cx, by + 4, 34, 34)
        cv.fill(emblem - 4, INK)
        toon(cv, emblem, plate, light=0.35, dark=0.25)
        icons.draw(cv, "bolt", cx, by + 4, 20, drop=False, ow=3.0)
    cv.fill(inter(lid, Y - (top - 18)), mark, alpha=0.18, soft=2)
    return cv.image()


def jobs():
    """(name, callable, args, kwargs) of the box art, in a fixed order."""
    out = []
    for opened in (False, True):
        state = "Open" if opened else "Closed"
        out.append(("Gift_Daily_%s" % state, gift, (opened,), {}))
        out.append(("Crate_Supply_%s" % state, crate, (opened,), {}))
    return out
