"""Writing pictures, sidecars, atlases and sounds so that two runs give the same bytes.

PNGs carry no text or time chunks, JPEGs no EXIF, JSON is written with sorted
keys, WAVs are plain 16-bit PCM.
"""
import json
import os
import wave

import numpy as np
from PIL import Image


def ensure_dir(path):
    d = os.path.dirname(path)
    if d:
        os.makedirs(d, exist_ok=True)


def save_png(img, path):
    ensure_dir(path)
    img.save(path, format="PNG", optimize=False, compress_level=9)


def save_jpg(img, path, quality=90):
    ensure_dir(path)
    img.convert("RGB").save(path, format="JPEG", quality=quality, optimize=False,
                            progressive=False, subsampling=0)


def save_json(obj, path):
    ensure_dir(path)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(obj, f, indent=2, sort_keys=True, ensure_ascii=False)
        f.write("\n")


def sprite_meta(ppu=100, pivot=(0.5, 0.5), border=None):
    meta = {"ppu": ppu, "pivot": [round(pivot[0], 4), round(pivot[1], 4)]}
    if border:
        meta["border"] = list(border)
    return meta


def save_sprite(img, path, ppu=100, pivot=(0.5, 0.5), border=None, sidecar=None):
    """A lone sprite. A sidecar '<stem>.sprite.json' is written whenever ppu, pivot or
    border differ from the engine's defaults (or when sidecar is True)."""
    save_png(img, path) if path.endswith(".png") else save_jpg(img, path)
    need = sidecar if sidecar is not None else (ppu != 100 or tuple(pivot) != (0.5, 0.5) or border)
    if need:
        stem = os.path.splitext(path)[0]
        save_json(sprite_meta(ppu, pivot, border), stem + ".sprite.json")


def save_wav(samples, path, rate):
    """samples: float array in -1..1, shape (n,) for mono or (n, 2) for stereo."""
    ensure_dir(path)
    s = np.clip(np.asarray(samples, np.float64), -1.0, 1.0)
    pcm = np.round(s * 32767.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1 if pcm.ndim == 1 else pcm.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


class Atlas:
    """Shelf-packs named sprites into one image with a '<stem>.atlas.json' sidecar.

    Sprites are placed tallest first (ties by name), left to right on shelves of a fixed
    width, with PAD transparent pixels between them so filtering never bleeds.
    """
    PAD = 4

    def __init__(self, width=2048, ppu=100, glyphs=False):
        """glyphs: the game packs the glyphs of its texts into this sheet's texture (the UI's),
        so that its images and the texts over them are drawn together."""
        self.width = width
        self.ppu = ppu
        self.glyphs = glyphs
        self.items = {}

    def add(self, name, img, pivot=(0.5, 0.5), border=None, ppu=None):
        assert name not in self.items, "duplicate sprite " + name
        self.items[name] = (img, pivot, border, ppu)

    def pack(self):
        order = sorted(self.items, key=lambda n: (-self.items[n][0].height, -self.items[n][0].width, n))
        x, y, shelf_h = self.PAD, self.PAD, 0
        rects = {}
        for name in order:
            img = self.items[name][0]
            assert img.width + 2 * self.PAD <= self.width, name + " is wider than the atlas"
            if x + img.width + self.PAD > self.width:
                x, y = self.PAD, y + shelf_h + self.PAD
                shelf_h = 0
            rects[name] = (x, y, img.width, img.height)
            x += img.width + self.PAD
            shelf_h = max(shelf_h, img.height)
        height = y + shelf_h + self.PAD
        height = (height + 3) // 4 * 4
        return rects, height

    def save(self, png_path):
        rects, height = self.pack()
        sheet = Image.new("RGBA", (self.width, height), (0, 0, 0, 0))
        sprites = {}
        for name in sorted(rects):
            x, y, w, h = rects[name]
            img, pivot, border, ppu = self.items[name]
            sheet.paste(img, (x, y))
            entry = {"x": x, "y": y, "w": w, "h": h,
                     "pivot": [round(pivot[0], 4), round(pivot[1], 4)]}
            if border:
                entry["border"] = list(border)
            if ppu is not None and ppu != self.ppu:
                entry["ppu"] = ppu
            sprites[name] = entry
        save_png(sheet, png_path)
        # one sprite per line keeps diffs of the sidecar readable
        lines = ['  "%s": %s' % (n, json.dumps(sprites[n], sort_keys=True)) for n in sorted(sprites)]
        head = ' "glyphs": true,\n' if self.glyphs else ""
        text = '{\n%s "ppu": %d,\n "sprites": {\n%s\n }\n}\n' % (head, self.ppu, ",\n".join(lines))
        path = os.path.splitext(png_path)[0] + ".atlas.json"
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        return sprites
