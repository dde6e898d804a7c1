"""Supersampled drawing with signed distance fields.

A Canvas holds a premultiplied RGBA float buffer at SS times the output size.
Shapes are signed distance fields in output-pixel units (negative inside), so
outlines are offsets of the same field and come out rounded for free. The
buffer is reduced to the output size with LANCZOS when the picture is taken.

Sections: Canvas; shape fields; field operations; materials (toon fill,
gloss, glow, shadow).
"""
import math

import numpy as np
from PIL import Image

from palette import INK, WHITE, darken, lighten, rgb

SS = 4


# --- Canvas -----------------------------------------------------------------

QUANTUM = 1.0 / 4096.0


def quantize(a):
    """Rounds to steps of QUANTUM, so float noise of a few units in the last place (which varies
    with the processor's maths) is gone before values become coverage and pixels."""
    return np.round(np.asarray(a, np.float32) * np.float32(1.0 / QUANTUM)) * np.float32(QUANTUM)


class Canvas:
    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        H, W = h * ss, w * ss
        ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
        self.X = (xs + 0.5) / ss
        self.Y = (ys + 0.5) / ss
        self.buf = np.zeros((H, W, 4), np.float32)

    def region(self, x0, y0, x1, y1):
        """A canvas sharing this one's pixels inside a box (output pixels), so small
        details drawn into a large picture only pay for their own area."""
        ss = self.ss
        H, W = self.buf.shape[:2]
        r0, r1 = max(0, int(y0 * ss)), min(H, int(np.ceil(y1 * ss)))
        c0, c1 = max(0, int(x0 * ss)), min(W, int(np.ceil(x1 * ss)))
        sub = Canvas.__new__(Canvas)
        sub.ss = ss
        sub.w, sub.h = (c1 - c0) / ss, (r1 - r0) / ss
        sub.X = self.X[r0:r1, c0:c1]
        sub.Y = self.Y[r0:r1, c0:c1]
        sub.buf = self.buf[r0:r1, c0:c1]
        return sub

    @property
    def xy(self):
        return self.X, self.Y

    def coverage(self, d, soft=0.0):
        width = 1.0 / self.ss + soft
        return quantize(np.clip(0.5 - quantize(d) / width, 0.0, 1.0))

    def over(self, alpha, color):
        """Composites color (a tuple or an HxWx3 field) with per-pixel alpha over the buffer."""
        nz = alpha > 0.0
        rows = np.flatnonzero(nz.any(axis=1))
        if len(rows) == 0:
            return
        cols = np.flatnonzero(nz.any(axis=0))
        r0, r1, c0, c1 = rows[0], rows[-1] + 1, cols[0], cols[-1] + 1
        col = np.asarray(color, np.float32)
        if col.ndim == 1:
            col = col[:3]
        elif col.shape[1] == 1:
            col = col[r0:r1]
        else:
            col = col[r0:r1, c0:c1]
        a = alpha[r0:r1, c0:c1, None].astype(np.float32)
        buf = self.buf[r0:r1, c0:c1]
        inv = 1.0 - a
        buf[..., :3] *= inv
        buf[..., :3] += col * a
        buf[..., 3:] *= inv
        buf[..., 3:] += a

    def fill(self, d, color, alpha=1.0, soft=0.0):
        self.over(self.coverage(d, soft) * alpha, color)

    def stamp(self, img, x, y):
        """Composites a finished RGBA image (output resolution) with its top-left at (x, y)."""
        big = img.resize((img.width * self.ss, img.height * self.ss), Image.BICUBIC)
        arr = np.asarray(big.convert("RGBa"), np.float32) / 255.0
        x0, y0 = int(round(x * self.ss)), int(round(y * self.ss))
        H, W = self.buf.shape[:2]
        sx0, sy0 = max(0, -x0), max(0, -y0)
        dx0, dy0 = max(0, x0), max(0, y0)
        w = min(arr.shape[1] - sx0, W - dx0)
        h = min(arr.shape[0] - sy0, H - dy0)
        if w <= 0 or h <= 0:
            return
        src = arr[sy0:sy0 + h, sx0:sx0 + w]
        dst = self.buf[dy0:dy0 + h, dx0:dx0 + w]
        dst[...] = src + dst * (1.0 - src[..., 3:])

    def image(self, scale=1):
        """The picture at (w, h) times scale; a canvas made with ss = SS * scale thus
        comes out scale times larger with the usual supersampling."""
        data = np.clip(quantize(self.buf) * 255.0 + 0.5, 0, 255).astype(np.uint8)
        big = Image.frombytes("RGBa", (data.shape[1], data.shape[0]), data.tobytes())
        small = big.resize((int(self.w * scale), int(self.h * scale)), Image.LANCZOS)
        return small.convert("RGBA")


# --- Shape fields -------------------------------------------------------------

def circle(X, Y, cx, cy, r):
    return np.hypot(X - cx, Y - cy) - r


def ellipse(X, Y, cx, cy, rx, ry):
    k = np.hypot((X - cx) / rx, (Y - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def rrect(X, Y, cx, cy, w, h, r):
    qx = np.abs(X - cx) - (w / 2 - r)
    qy = np.abs(Y - cy) - (h / 2 - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def segment(X, Y, ax, ay, bx, by, r):
    px, py = X - ax, Y - ay
    vx, vy = bx - ax, by - ay
    L2 = vx * vx + vy * vy
    t = np.clip((px * vx + py * vy) / L2, 0.0, 1.0) if L2 > 0 else 0.0
    return np.hypot(px - vx * t, py - vy * t) - r


def polyline(X, Y, pts, r):
    d = None
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        s = segment(X, Y, ax, ay, bx, by, r)
        d = s if d is None else np.minimum(d, s)
    return d


def polygon(X, Y, pts):
    """Exact signed distance to a simple polygon (any winding)."""
    n = len(pts)
    d = np.full(X.shape, np.inf, np.float32)
    inside = np.zeros(X.shape, bool)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = np.minimum(d, segment(X, Y, ax, ay, bx, by, 0.0))
        cond = (ay > Y) != (by > Y)
        with np.errstate(divide="ignore", invalid="ignore"):
            xint = ax + (Y - ay) * (bx - ax) / (by - ay)
        inside ^= cond & (X < xint)
    return np.where(inside, -d, d)


def arc(X, Y, cx, cy, r, a0, a1, thick):
    """A ring piece of radius r between angles a0..a1 (degrees, clockwise from +x in screen
    space, y down) with round caps, stroked thick."""
    px, py = X - cx, Y - cy
    ang = np.degrees(np.arctan2(py, px))
    mid = (a0 + a1) / 2.0
    half = (a1 - a0) / 2.0
    rel = (ang - mid + 180.0) % 360.0 - 180.0
    ring = np.abs(np.hypot(px, py) - r)
    e0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    e1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
    caps = np.minimum(np.hypot(X - e0[0], Y - e0[1]), np.hypot(X - e1[0], Y - e1[1]))
    return np.where(np.abs(rel) <= half, ring, caps) - thick / 2.0


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(X, Y, cx, cy, s):
    """A heart about 2s wide, centred on (cx, cy)."""
    lobes = np.minimum(circle(X, Y, cx - 0.5 * s, cy - 0.28 * s, 0.55 * s),
                       circle(X, Y, cx + 0.5 * s, cy - 0.28 * s, 0.55 * s))
    tip = polygon(X, Y, [(cx - 1.02 * s, cy - 0.12 * s), (cx + 1.02 * s, cy - 0.12 * s),
                         (cx, cy + 0.95 * s)])
    return round_(np.minimum(lobes, tip), 0.0)


def rotate(X, Y, cx, cy, deg):
    """Coordinates of a frame turned by deg (clockwise on screen) about (cx, cy)."""
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    dx, dy = X - cx, Y - cy
    return cx + dx * ca + dy * sa, cy - dx * sa + dy * ca


def bezier(p0, p1, p2, p3, n=16):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


# --- Field operations ---------------------------------------------------------

def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def inter(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.maximum(out, d)
    return out


def sub(a, b):
    return np.maximum(a, -b)


def round_(d, r):
    return d - r


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


# --- Materials ----------------------------------------------------------------

def vgrad(Y, y0, y1, c0, c1):
    """A vertical colour field from c0 at y0 to c1 at y1."""
    t = np.clip((Y[:, :1] - y0) / max(1e-6, (y1 - y0)), 0.0, 1.0)[..., None]
    c0 = np.asarray(c0, np.float32)
    c1 = np.asarray(c1, np.float32)
    return c0 + (c1 - c0) * t


def extent(cv, d):
    """Vertical extent (top, bottom) of a field's inside, in output pixels."""
    rows = np.where((d < 0).any(axis=1))[0]
    if len(rows) == 0:
        return 0.0, float(cv.h)
    return float(cv.Y[rows[0], 0]), float(cv.Y[rows[-1], 0])


def shadow(cv, d, dx=0.0, dy=6.0, alpha=0.28, soft=8.0):
    """A soft drop shadow under a shape whose field is d (computed again shifted)."""
    shifted = _shift(cv, d, dx, dy)
    cv.fill(shifted, INK, alpha=alpha, soft=soft)


def _shift(cv, d, dx, dy):
    sx, sy = int(round(dx * cv.ss)), int(round(dy * cv.ss))
    out = np.roll(d, (sy, sx), axis=(0, 1))
    if sy > 0:
        out[:sy] = 1e3
    elif sy < 0:
        out[sy:] = 1e3
    if sx > 0:
        out[:, :sx] = 1e3
    elif sx < 0:
        out[:, sx:] = 1e3
    return out


def toon(cv, d, base, outline=INK, ow=0.0, light=0.28, dark=0.22, rim=0.0,
         gloss=0.0, top=None, bottom=None, field=None):
    """A friendly shaded body: an outline ring of width ow, a vertical light-to-dark
    gradient of base, darkening toward the rim for roundness, and an optional gloss.
    field replaces the flat colour with a precomputed HxWx3 field."""
    X, Y = cv.xy
    if ow > 0:
        cv.fill(d - ow, outline)
    y0, y1 = extent(cv, d)
    if top is not None:
        y0 = top
    if bottom is not None:
        y1 = bottom
    base = rgb(base) if isinstance(base, str) else base
    if field is None:
        col = vgrad(Y, y0, y1, lighten(base, light), darken(base, dark))
    else:
        col = field
    if rim > 0:
        k = smoothstep(-rim, 0.0, d)[..., None] * 0.35
        col = col * (1 - k) + np.asarray(darken(base, 0.5), np.float32) * k
    cv.fill(d, col)
    if gloss > 0:
        h = y1 - y0
        g = inter(d + h * 0.06, ellipse(X, Y, X.mean(), y0 + h * 0.22, 1e4, h * 0.2))
        cv.fill(g, WHITE, alpha=gloss, soft=h * 0.05)


def glow(cv, d, color, radius, alpha=0.6):
    """An additive-looking halo outside a shape."""
    out = np.maximum(d, 0) / max(radius, 1e-3)
    k = np.exp(-out * 2.2) * (1.0 - smoothstep(1.2, 2.5, out)) * (d > -1.0)
    cv.over(np.clip(k * alpha, 0, 1).astype(np.float32), color)


def spot(cv, cx, cy, r, color, alpha=0.6):
    """A filled soft light, strongest in the middle and gone at radius r."""
    X, Y = cv.xy
    k = (1.0 - smoothstep(0.0, r, np.hypot(X - cx, Y - cy))) ** 2 * alpha
    cv.over(k.astype(np.float32), color)
