"""Pieces of the UI atlas: frames, buttons, bars, tabs, chests, joystick and icons.

Every stretchable piece is built so that its middle row and column are uniform and all
shading changes fall inside the 9-slice insets, which are returned with the picture.
Sizes assume a 1080 x 1920 reference screen.
"""
import numpy as np

import icons
from canvas import (Canvas, circle, ellipse, inter, polygon, rotate, rrect, shadow, spot, toon,
                    union, vgrad)
from palette import INK, WHITE, darken, lighten, rgb

OW = 6.0  # outline width of UI pieces


def _slab(cv, x0, y0, x1, y1, r, face, lip_col, lip, ow=OW, outline=INK, drop=True,
          gloss=0.22, face_dark=None, inner_hl=True, band=None):
    """A rounded slab: an outline, a darker lip below the face, and a glossy face.
    All shading lies within band pixels of the face's top and bottom edges, so a
    9-slice whose insets reach past the band stretches it cleanly."""
    X, Y = cv.xy
    cx, w = (x0 + x1) / 2, x1 - x0
    face_d = rrect(X, Y, cx, (y0 + y1 - lip) / 2, w, y1 - y0 - lip, r)
    lip_d = rrect(X, Y, cx, (y0 + y1) / 2, w, y1 - y0, r)
    whole = np.minimum(face_d, lip_d)
    if drop:
        shadow(cv, whole - ow, dy=5, alpha=0.22, soft=6)
    cv.fill(whole - ow, outline)
    cv.fill(lip_d, lip_col)
    top, bottom = y0, y1 - lip
    dark = face_dark if face_dark is not None else darken(face, 0.12)
    border = band if band is not None else min(r + 8, (bottom - top) / 2)
    col = vgrad(Y, top, top + border, lighten(face, 0.18), face)
    col2 = vgrad(Y, bottom - border, bottom, face, dark)
    col = np.where((Y[:, :1] > bottom - border)[..., None], col2, col)
    cv.fill(face_d, col)
    if gloss > 0:
        g = inter(face_d + 5, Y - (top + min(border, (bottom - top) * 0.42)))
        cv.fill(g, WHITE, alpha=gloss, soft=1.5)
    if inner_hl:
        ring = inter(np.abs(face_d + 3.5) - 1.2, Y - (top + r * 0.9))
        cv.fill(ring, WHITE, alpha=0.35)
    return face_d


def button(face, lip_col, w=256, h=144):
    cv = Canvas(w, h)
    m = 10
    _slab(cv, m, m, w - m, h - m - 4, 40, rgb(face), rgb(lip_col), 14, band=30)
    # the bottom inset covers the face's lower corners, which start above the lip's
    return cv.image(), (60, 70, 60, 60)


def round_button(face, lip_col, size=160, symbol=None):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    r = size / 2 - 12
    face, lip_col = rgb(face), rgb(lip_col)
    body = circle(X, Y, c, c - 4, r)
    lip = circle(X, Y, c, c + 4, r)
    shadow(cv, np.minimum(body, lip) - OW, dy=5, alpha=0.22, soft=6)
    cv.fill(np.minimum(body, lip) - OW, INK)
    cv.fill(lip, lip_col)
    cv.fill(body, vgrad(Y, c - r, c + r, lighten(face, 0.2), darken(face, 0.1)))
    cv.fill(inter(body + 6, ellipse(X, Y, c, c - r * 0.45, r * 0.75, r * 0.4)), WHITE, alpha=0.3, soft=2)
    if symbol:
        icons.draw(cv, symbol, c, c - 4, r * 0.55, drop=False, ow=r * 0.07)
    return cv.image()


def panel(w=192, h=192):
    cv = Canvas(w, h)
    m = 10
    _slab(cv, m, m, w - m, h - m, 44, rgb("cream"), rgb("cream_shade"), 12, gloss=0.0,
          face_dark=rgb("cream"), band=44)
    return cv.image(), (64, 64, 64, 64)


def popup(w=256, h=256):
    """A blue-rimmed frame with a cream inside, for dialogs."""
    cv = Canvas(w, h)
    X, Y = cv.xy
    m = 10
    _slab(cv, m, m, w - m, h - m, 52, rgb("blue"), rgb("blue_dark"), 14, gloss=0.0, band=56)
    inner = rrect(X, Y, w / 2, (h - 14) / 2 + 6, w - 2 * m - 40, h - 2 * m - 14 - 40, 34)
    cv.fill(inner - 3, darken(rgb("blue"), 0.3), alpha=0.5)
    cv.fill(inner, vgrad(Y, m + 20, m + 50, rgb("cream_shade"), rgb("cream")))
    return cv.image(), (80, 80, 80, 80)


def card(w=200, h=240, face="white"):
    cv = Canvas(w, h)
    m = 10
    _slab(cv, m, m, w - m, h - m, 32, rgb(face), rgb("#C9D6EA"), 10, gloss=0.0, band=36)
    return cv.image(), (56, 56, 56, 56)


def ribbon(w=512, h=144, face="red", dark="red_dark"):
    cv = Canvas(w, h)
    X, Y = cv.xy
    face, dark = rgb(face), rgb(dark)
    band_y0, band_y1 = 22, h - 40
    tail_y0, tail_y1 = 44, h - 14
    ends = []
    for sgn in (-1, 1):
        xo = w / 2 + sgn * (w / 2 - 12)
        xi = w / 2 + sgn * (w / 2 - 112)
        notch = w / 2 + sgn * (w / 2 - 44)
        ends.append(polygon(X, Y, [(xi, tail_y0), (xo, tail_y0), (notch, (tail_y0 + tail_y1) / 2),
                                   (xo, tail_y1), (xi, tail_y1)]))
    tails = np.minimum(*ends)
    band = rrect(X, Y, w / 2, (band_y0 + band_y1) / 2, w - 160, band_y1 - band_y0, 10)
    folds = []
    for sgn in (-1, 1):
        xb = w / 2 + sgn * ((w - 160) / 2 - 4)
        folds.append(polygon(X, Y, [(xb, band_y1 - 6), (xb + sgn * 30, tail_y1 - 6 - 16 + 6),
                                    (xb + sgn * 30, band_y1 + 8), (xb, band_y1 + 8)]))
    u = union(tails, band)
    shadow(cv, u - OW, dy=5, alpha=0.22, soft=6)
    cv.fill(u - OW, INK)
    cv.fill(tails, vgrad(Y, tail_y0, tail_y1, darken(face, 0.05), darken(face, 0.3)))
    cv.fill(np.minimum(*folds), darken(face, 0.45))
    cv.fill(band - OW, INK)
    cv.fill(band, vgrad(Y, band_y0, band_y1, lighten(face, 0.2), darken(face, 0.08)))
    cv.fill(inter(band + 5, Y - (band_y0 + 30)), WHITE, alpha=0.22)
    cv.fill(inter(np.abs(band + 5) - 1.2, Y - (band_y0 + 12)), WHITE, alpha=0.35)
    return cv.image(), (128, 0, 128, 0)


def bar(w, h, face, kind):
    """A pill for progress and countdown bars: kind 'back' is a sunken groove, 'fill' a
    glossy bar of the same outer size so it can be laid over the groove."""
    cv = Canvas(w, h)
    X, Y = cv.xy
    r = h / 2 - 5
    d = rrect(X, Y, w / 2, h / 2, w - 10, h - 10, r)
    if kind == "back":
        cv.fill(d - 3, INK)
        cv.fill(d + 1, vgrad(Y, 5, h - 5, rgb("#1C1A33"), rgb("#3C3862")))
        cv.fill(inter(d + 1, (Y - (5 + h * 0.3))), rgb("#4A4577"), alpha=0.6, soft=4)
    else:
        face = rgb(face)
        d = d + 3
        cv.fill(d, vgrad(Y, 10, h - 10, lighten(face, 0.25), darken(face, 0.2)))
        cv.fill(inter(d + 4, Y - h * 0.45), WHITE, alpha=0.35, soft=1.5)
    b = int(h / 2)
    return cv.image(), (b + 4, b, b + 4, b)


def tab(on, w=192, h=112):
    cv = Canvas(w, h)
    X, Y = cv.xy
    face = rgb("cream") if on else rgb("#7FA6D9")
    lip_col = rgb("cream_shade") if on else rgb("#5A7FB5")
    m = 10
    # the bottom runs off the picture so tabs sit flush on the panel below them
    _slab(cv, m, m, w - m, h + 40, 30, face, lip_col, 0, gloss=0.18 if not on else 0.0, drop=False,
          band=30)
    return cv.image(), (44, 8, 44, 44)


def row(player, w=320, h=72):
    cv = Canvas(w, h)
    X, Y = cv.xy
    d = rrect(X, Y, w / 2, h / 2, w - 12, h - 12, (h - 12) / 2)
    if player:
        cv.fill(d - 4, INK)
        cv.fill(d, vgrad(Y, 6, h - 6, rgb("#FFE57A"), rgb("gold")))
        cv.fill(inter(d + 4, Y - h * 0.42), WHITE, alpha=0.3)
    else:
        cv.fill(d, rgb("night"), alpha=0.5)
        cv.fill(np.abs(d + 1.5) - 1.5, WHITE, alpha=0.18)
    return cv.image(), (36, 36, 36, 36)


def task_box(w=224, h=176):
    cv = Canvas(w, h)
    X, Y = cv.xy
    d = rrect(X, Y, w / 2, h / 2, w - 16, h - 16, 36)
    shadow(cv, d, dy=4, alpha=0.2, soft=6)
    cv.fill(d - 4, rgb("night"), alpha=0.55)
    cv.fill(d, rgb("night"), alpha=0.55)
    cv.fill(np.abs(d + 2) - 2, WHITE, alpha=0.3)
    return cv.image(), (52, 52, 52, 52)


def toggle(on, w=176, h=96):
    cv = Canvas(w, h)
    X, Y = cv.xy
    r = h / 2 - 10
    d = rrect(X, Y, w / 2, h / 2, w - 20, h - 20, r)
    cv.fill(d - OW, INK)
    face = rgb("green") if on else rgb("grey")
    cv.fill(d, vgrad(Y, 10, h - 10, darken(face, 0.2), lighten(face, 0.1)))
    kx = w - 10 - r if on else 10 + r
    knob = circle(X, Y, kx, h / 2, r - 6)
    shadow(cv, knob, dy=3, alpha=0.25, soft=4)
    cv.fill(knob - 3, INK)
    cv.fill(knob, vgrad(Y, h / 2 - r, h / 2 + r, WHITE, rgb("#DCE3EE")))
    return cv.image()


def joystick_base(size=320):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    R = c - 10
    d = circle(X, Y, c, c, R)
    cv.fill(d, rgb("night"), alpha=0.28)
    cv.fill(np.abs(d + 4) - 4, WHITE, alpha=0.55)
    cv.fill(np.abs(circle(X, Y, c, c, R * 0.45)) - 2, WHITE, alpha=0.18)
    for k in range(4):
        Xr, Yr = rotate(X, Y, c, c, k * 90.0)
        tri = polygon(Xr, Yr, [(c - 18, 44), (c, 24), (c + 18, 44)]) - 3
        cv.fill(tri, WHITE, alpha=0.6)
    return cv.image()


def joystick_knob(size=144):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    R = c - 12
    d = circle(X, Y, c, c, R)
    shadow(cv, d - OW, dy=6, alpha=0.3, soft=8)
    cv.fill(d - OW, INK)
    cv.fill(d, vgrad(Y, c - R, c + R, WHITE, rgb("#C9D8EE")))
    cv.fill(circle(X, Y, c, c + 2, R * 0.55), rgb("#B5C7E3"), alpha=0.6, soft=3)
    cv.fill(inter(d + 6, ellipse(X, Y, c, c - R * 0.5, R * 0.7, R * 0.35)), WHITE, alpha=0.6, soft=3)
    return cv.image()


CHEST_TIERS = {
    "Common": {"wood": "#C77B3E", "band": "#8FA3B8", "trim": "#DCE3EE", "gem": "#62D54B"},
    "Rare": {"wood": "#3F8FE0", "band": "#DCE3EE", "trim": "#FFFFFF", "gem": "#FF74AC"},
    "Epic": {"wood": "#8A3FD8", "band": "#F5A623", "trim": "#FFE57A", "gem": "#2FCDB8"},
}


def chest(tier, opened, w=256, h=232):
    t = CHEST_TIERS[tier]
    wood, band, trim, gem = rgb(t["wood"]), rgb(t["band"]), rgb(t["trim"]), rgb(t["gem"])
    cv = Canvas(w, h)
    X, Y = cv.xy
    cx = w / 2
    bw, bh = 196, 104
    by = h - 22 - bh / 2
    top = by - bh / 2
    body = rrect(X, Y, cx, by, bw, bh, 18)
    if opened:
        # the lid swung back: we see its inside, a trapezoid above the hinge
        lid = polygon(X, Y, [(cx - bw / 2 + 14, top - 84), (cx + bw / 2 - 14, top - 84),
                             (cx + bw / 2 + 2, top + 4), (cx - bw / 2 - 2, top + 4)]) - 8
        lid_inner = polygon(X, Y, [(cx - bw / 2 + 34, top - 66), (cx + bw / 2 - 34, top - 66),
                                   (cx + bw / 2 - 20, top - 6), (cx - bw / 2 + 20, top - 6)]) - 4
        spot(cv, cx, top - 10, 120, rgb("#FFF2A8"), alpha=0.9)
    else:
        lid = union(rrect(X, Y, cx, top - 20, bw + 8, 62, 26),
                    inter(ellipse(X, Y, cx, top - 20, (bw + 8) / 2, 58), Y - (top - 20)))
    u = union(body, lid)
    shadow(cv, u - OW, dy=6, alpha=0.25, soft=8)
    cv.fill(ellipse(X, Y, cx, h - 16, bw * 0.55, 12), INK, alpha=0.18, soft=6)
    cv.fill(u - OW, INK)
    toon(cv, lid, wood, light=0.25, dark=0.3)
    if opened:
        cv.fill(lid_inner - 3, darken(wood, 0.55))
        toon(cv, lid_inner, darken(wood, 0.35), light=0.1, dark=0.2)
    toon(cv, body, wood, light=0.2, dark=0.3)
    # metal bands
    for sx in (-1, 1):
        xb = cx + sx * (bw / 2 - 34)
        strap = inter(union(body, lid), np.abs(X - xb) - 12)
        if opened:
            strap = inter(body, np.abs(X - xb) - 12)
        cv.fill(strap - 3, INK)
        toon(cv, strap, band, light=0.35, dark=0.25)
    if opened:
        mouth = rrect(X, Y, cx, top + 6, bw - 20, 22, 10)
        cv.fill(mouth - 3, INK)
        cv.fill(mouth, darken(wood, 0.65))
        for ox, oy, s in [(-62, -2, 19), (-30, -14, 21), (4, -6, 22), (38, -16, 20), (66, -1, 18),
                          (-14, 4, 19), (22, 6, 19), (-46, 8, 17), (52, 9, 17)]:
            icons.draw(cv, "coin", cx + ox, top + oy, s, drop=False, ow=3.5)
        for sx, sy, s in ((cx + 74, top - 48, 15), (cx - 78, top - 64, 11), (cx + 8, top - 58, 9)):
            icons.draw(cv, "sparkle", sx, sy, s, ow=0, drop=False)
    rim = inter(body, np.abs(Y - (top + (22 if opened else 8))) - 8)
    cv.fill(rim - 3, INK)
    toon(cv, rim, band, light=0.35, dark=0.25)
    if not opened:
        lip = inter(lid, np.abs(Y - (top - 4)) - 7)
        cv.fill(lip - 3, INK)
        toon(cv, lip, trim, light=0.3, dark=0.2)
    # lock plate
    ly = top + (6 if not opened else 34)
    plate = rrect(X, Y, cx, ly + 10, 50, 56, 12)
    cv.fill(plate - 4, INK)
    toon(cv, plate, trim, light=0.3, dark=0.25)
    g = polygon(X, Y, [(cx, ly - 6), (cx + 14, ly + 10), (cx, ly + 26), (cx - 14, ly + 10)]) - 2
    cv.fill(g - 3, INK)
    toon(cv, g, gem, light=0.45, dark=0.2)
    cv.fill(circle(X, Y, cx - 4, ly + 4, 3), WHITE, alpha=0.9)
    return cv.image()


def rays(size=384, color="#FFF2A8"):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    ang = np.degrees(np.arctan2(Y - c, X - c))
    r = np.hypot(X - c, Y - c)
    wedge = np.abs(((ang + 7.5) % 30.0) - 15.0) - 6.5
    fade = np.clip(1 - r / c, 0, 1) ** 1.3
    a = np.clip(0.5 - wedge * 0.8, 0, 1) * fade * 0.8
    cv.over(a.astype(np.float32), rgb(color))
    cv.fill(circle(X, Y, c, c, c * 0.35), rgb(color), alpha=0.5, soft=c * 0.3)
    return cv.image()


def ring(size=128, width=14):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    cv.fill(np.abs(circle(X, Y, c, c, c - 4 - width / 2)) - width / 2, WHITE)
    return cv.image()


def disc(size=128):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    cv.fill(circle(X, Y, c, c, c - 3), WHITE)
    return cv.image()


def white_square(size=16):
    from PIL import Image
    return Image.new("RGBA", (size, size), (255, 255, 255, 255)), (4, 4, 4, 4)


def badge(size=56):
    cv = Canvas(size, size)
    X, Y = cv.xy
    c = size / 2
    d = circle(X, Y, c, c, c - 8)
    cv.fill(d - 4, INK)
    cv.fill(d, vgrad(Y, 8, size - 8, lighten(rgb("red"), 0.2), rgb("red_dark")))
    cv.fill(inter(d + 3, ellipse(X, Y, c, c - 7, 12, 6)), WHITE, alpha=0.45, soft=1)
    return cv.image()


def close_button(size=112):
    return round_button("red", "red_dark", size, "cross")


ICONS = {
    "Icon_Close": "cross", "Icon_Lock": "lock", "Icon_Check": "check", "Icon_Star": "star",
    "Icon_Gear": "gear", "Icon_SoundOn": "sound_on", "Icon_SoundOff": "sound_off",
    "Icon_MusicOn": "music_on", "Icon_MusicOff": "music_off", "Icon_Haptics": "haptics",
    "Icon_Play": "play", "Icon_Ad": "video", "Icon_Heart": "heart", "Icon_Crown": "crown",
    "Icon_Trophy": "trophy", "Icon_Dot": "dot", "Icon_ArrowLeft": "arrow_left",
    "Icon_ArrowRight": "arrow_right", "Icon_Shop": "bag", "Icon_Wardrobe": "shirt",
    "Icon_Stats": "stats", "Icon_Gift": "gift", "Icon_Clock": "clock", "Icon_Sparkle": "sparkle",
    "Icon_Bolt": "bolt", "Icon_Magnet": "magnet", "Icon_Eye": "eye", "Icon_Shield": "shield",
}


def jobs():
    """(name, callable, args, kwargs) for every piece of the UI atlas, in a fixed order.
    Callables return an image, or (image, border)."""
    out = [
        ("Panel", panel, (), {}),
        ("Popup", popup, (), {}),
        ("Card", card, (), {}),
        ("Ribbon", ribbon, (), {}),
        ("Ribbon_Blue", ribbon, (), {"face": "blue", "dark": "blue_dark"}),
        ("Button_Green", button, ("green", "green_dark"), {}),
        ("Button_Blue", button, ("blue", "blue_dark"), {}),
        ("Button_Red", button, ("red", "red_dark"), {}),
        ("Button_Yellow", button, ("yellow", "gold_dark"), {}),
        ("Button_Grey", button, ("grey", "grey_dark"), {}),
        ("Button_Round", round_button, ("blue", "blue_dark"), {}),
        ("Button_Round_Green", round_button, ("green", "green_dark"), {}),
        ("Button_Close", close_button, (), {}),
        ("Coin", icons.render, ("coin", 128), {"margin": 0.06}),
        ("Joystick_Base", joystick_base, (), {}),
        ("Joystick_Knob", joystick_knob, (), {}),
        ("TaskBox", task_box, (), {}),
        ("RankRow", row, (False,), {}),
        ("RankRow_Player", row, (True,), {}),
        ("Progress_Back", bar, (256, 48, "green", "back"), {}),
        ("Progress_Fill", bar, (256, 48, "green", "fill"), {}),
        ("Countdown_Back", bar, (256, 40, "orange", "back"), {}),
        ("Countdown_Fill", bar, (256, 40, "orange", "fill"), {}),
        ("Tab_On", tab, (True,), {}),
        ("Tab_Off", tab, (False,), {}),
        ("Toggle_On", toggle, (True,), {}),
        ("Toggle_Off", toggle, (False,), {}),
        ("Badge", badge, (), {}),
        ("Rays", rays, (), {}),
        ("Ring", ring, (), {}),
        ("Disc", disc, (), {}),
        ("White", white_square, (), {}),
    ]
    for tier in CHEST_TIERS:
        out.append(("Chest_%s_Closed" % tier, chest, (tier, False), {}))
        out.append(("Chest_%s_Open" % tier, chest, (tier, True), {}))
    for name in sorted(ICONS):
        out.append((name, icons.render, (ICONS[name], 128), {}))
    return out
