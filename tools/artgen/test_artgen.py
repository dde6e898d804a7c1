#!/usr/bin/env python3
"""Checks of the generator's promises to the engine: atlas sidecars that match their
images, stretch-safe 9-slice frames, seamless tiles and music loops, sprites oriented
and sized as the game expects, and byte-stable output.

    python3 tools/artgen/test_artgen.py
"""
import io
import json
import os
import struct
import sys
import tempfile
import unittest
import wave

if __name__ == "__main__":
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        raise

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import arena  # noqa: E402
import audio  # noqa: E402
import output  # noqa: E402
import pickups  # noqa: E402
import skins  # noqa: E402
import ui  # noqa: E402


def _png_chunks(data):
    pos, names = 8, []
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        names.append(data[pos + 4:pos + 8].decode("ascii"))
        pos += 12 + length
    return names


class Atlas(unittest.TestCase):
    def test_sidecar_rects_hold_their_sprites_without_overlap(self):
        rng = np.random.default_rng(3)
        atlas = output.Atlas(width=300)
        images = {}
        for i in range(40):
            w, h = int(rng.integers(5, 120)), int(rng.integers(5, 90))
            arr = np.zeros((h, w, 4), np.uint8)
            arr[..., 0] = i
            arr[..., 3] = 255
            images["S%02d" % i] = Image.fromarray(arr, "RGBA")
            atlas.add("S%02d" % i, images["S%02d" % i], border=(1, 2, 3, 4) if i % 2 else None,
                      ppu=50 if i == 7 else None)
        with tempfile.TemporaryDirectory() as d:
            atlas.save(os.path.join(d, "A.png"))
            meta = json.load(open(os.path.join(d, "A.atlas.json")))
            sheet = np.asarray(Image.open(os.path.join(d, "A.png")))
        self.assertEqual(meta["ppu"], 100)
        self.assertEqual(set(meta["sprites"]), set(images))
        taken = np.zeros(sheet.shape[:2], bool)
        for name, r in meta["sprites"].items():
            x, y, w, h = r["x"], r["y"], r["w"], r["h"]
            self.assertEqual((w, h), images[name].size)
            self.assertLessEqual(x + w, sheet.shape[1])
            self.assertLessEqual(y + h, sheet.shape[0])
            self.assertFalse(taken[y:y + h, x:x + w].any(), name + " overlaps another sprite")
            taken[max(0, y - output.Atlas.PAD + 1):y + h + output.Atlas.PAD - 1,
                  max(0, x - output.Atlas.PAD + 1):x + w + output.Atlas.PAD - 1] = True
            # the pixels at the rect are the sprite's own
            self.assertTrue((sheet[y:y + h, x:x + w, 0] == int(name[1:])).all(), name)
            self.assertEqual(r.get("ppu"), 50 if name == "S07" else None)
            self.assertEqual(r.get("border"), [1, 2, 3, 4] if int(name[1:]) % 2 else None)


class NineSlice(unittest.TestCase):
    """A frame stretches well only if its middle columns (rows) are all alike."""

    def test_middle_of_every_bordered_ui_piece_is_uniform(self):
        for name, fn, args, kw in ui.jobs():
            res = fn(*args, **kw)
            if not isinstance(res, tuple):
                continue
            img, (l, b, r, t) = res
            a = np.asarray(img).astype(int)
            h, w = a.shape[:2]
            with self.subTest(piece=name):
                # insets may meet (a bar stretches only along its length) but never cross
                self.assertLessEqual(l + r, w)
                self.assertLessEqual(t + b, h)
                if l and r and l + r < w:
                    mid = a[:, l:w - r]
                    self.assertLessEqual(np.abs(mid - mid[:, :1]).max(), 4, "columns differ")
                if t and b and t + b < h:
                    mid = a[t:h - b]
                    self.assertLessEqual(np.abs(mid - mid[:1]).max(), 4, "rows differ")

    def test_wall_stretches_along_its_length(self):
        img, (l, b, r, t) = arena.wall()
        a = np.asarray(img).astype(int)
        mid = a[:, l:a.shape[1] - r]
        self.assertLessEqual(np.abs(mid - mid[:, :1]).max(), 4)


class Seamless(unittest.TestCase):
    @staticmethod
    def _seam_ratio(a, axis):
        """Step across the wrap-around edge compared with the typical step inside."""
        a = a.astype(float)
        inside = np.abs(np.diff(a, axis=axis)).mean()
        if axis == 1:
            edge = np.abs(a[:, 0] - a[:, -1]).mean()
        else:
            edge = np.abs(a[0] - a[-1]).mean()
        return edge / max(inside, 1e-9)

    def test_background_tiles_wrap_in_both_directions(self):
        for name in ("Meadow", "Pond"):
            a = np.asarray(arena.tile(name))
            with self.subTest(tile=name):
                self.assertEqual(a.shape[:2], (arena.TILE, arena.TILE))
                self.assertLess(self._seam_ratio(a, 1), 1.6)
                self.assertLess(self._seam_ratio(a, 0), 1.6)

    def test_a_plain_crop_is_caught(self):
        # the check above must fail for a picture that does not wrap
        a = np.asarray(arena.tile("Sand"))[:, 40:400]
        self.assertGreater(self._seam_ratio(a, 1) + self._seam_ratio(np.asarray(
            arena.tile("Sand"))[40:300], 0), 2.0)

    def test_music_loops_without_a_click(self):
        for name, fn in sorted(audio.MUSIC.items()):
            x = fn()
            step = np.abs(np.diff(x))
            with self.subTest(track=name):
                self.assertGreater(len(x) / audio.MUSIC_RATE, 15)
                self.assertLess(len(x) / audio.MUSIC_RATE, 35)
                self.assertLessEqual(abs(x[0] - x[-1]), np.percentile(step, 99.9))


class Sprites(unittest.TestCase):
    def test_skins_have_head_body_and_tail_except_those_declared(self):
        uids = [s["UID"] for s in skins.SKINS]
        self.assertEqual(len(uids), len(set(uids)))
        self.assertGreaterEqual(len(uids), 16)
        self.assertEqual({s["Rarity"] for s in skins.SKINS}, {0, 1, 2, 3})
        self.assertTrue(any(not skins.has_tail(s) for s in skins.SKINS))
        self.assertEqual(skins.SKINS[0]["UID"], "1")
        for s in (skins.SKINS[0], next(x for x in skins.SKINS if not skins.has_tail(x))):
            names = set(skins.sprites(s))
            want = {"T_Head_" + s["UID"], "T_Body_" + s["UID"]}
            if skins.has_tail(s):
                want.add("T_Tail_" + s["UID"])
            self.assertEqual(names, want)

    def test_body_is_a_disc_about_one_unit_across(self):
        a = np.asarray(skins.draw_body(skins.SKINS[0]))[..., 3]
        ys, xs = np.nonzero(a > 128)
        width = (xs.max() - xs.min() + 1) / skins.PPU
        height = (ys.max() - ys.min() + 1) / skins.PPU
        self.assertGreater(width, 0.8)
        self.assertLessEqual(width, 1.0)
        self.assertAlmostEqual(width, height, delta=0.02)

    def test_head_looks_up_the_sprite(self):
        # the darkest pixels are the pupils; they sit above the middle and are looked
        # up toward the top edge, the worm's heading
        a = np.asarray(skins.draw_head(skins.SKINS[0])).astype(int)
        lum = a[..., :3].sum(axis=2)
        ys, xs = np.nonzero((lum < 200) & (a[..., 3] > 250) & (np.abs(np.arange(a.shape[1]) - a.shape[1] / 2) < 50)[None, :]
                            & (np.hypot(np.arange(a.shape[1])[None, :] - a.shape[1] / 2,
                                        np.arange(a.shape[0])[:, None] - a.shape[0] / 2) < 45))
        self.assertGreater(len(ys), 20)
        self.assertLess(ys.mean(), a.shape[0] / 2)
        left, right = xs[xs < a.shape[1] / 2], xs[xs >= a.shape[1] / 2]
        self.assertGreater(len(left), 10)
        self.assertGreater(len(right), 10)

    def test_tail_tapers_away_from_its_pivot(self):
        img = skins.draw_tail(skins.SKINS[0])
        a = np.asarray(img)[..., 3] > 128
        widths = a.sum(axis=1)
        pivot_row = skins.TAIL_CY  # the pivot (0.5, 1 - TAIL_CY / TAIL_H) counts from the bottom
        widest = np.flatnonzero(widths >= widths.max() - 1)
        self.assertTrue(widest[0] - 2 <= pivot_row <= widest[-1] + 2, "pivot is not the round end")
        below = widths[widest[-1]:]
        below = below[below > 0]
        self.assertTrue((np.diff(below) <= 1).all(), "tail widens toward its tip")

    def test_boost_icons_are_named_by_implementation_uid(self):
        names = [os.path.basename(p) for p, *_ in pickups.icon_jobs()]
        self.assertEqual(sorted(names), ["T_CAM_FOV_MF.png", "T_INVULNERABILITY.png",
                                         "T_PICKUP_RADIUS_MF.png", "T_SPEED_MF.png"])


class Files(unittest.TestCase):
    def test_png_and_jpeg_carry_no_metadata_and_repeat_exactly(self):
        img = pickups.food(pickups.FOOD_COLORS[0])
        outs = []
        with tempfile.TemporaryDirectory() as d:
            for i in range(2):
                p = os.path.join(d, "x%d.png" % i)
                output.save_png(img, p)
                outs.append(open(p, "rb").read())
            j = os.path.join(d, "t.jpg")
            output.save_jpg(arena.tile("Night"), j)
            jpg = open(j, "rb").read()
        self.assertEqual(outs[0], outs[1])
        self.assertEqual(set(_png_chunks(outs[0])), {"IHDR", "IDAT", "IEND"})
        self.assertNotIn(b"Exif", jpg[:4096])
        self.assertEqual(Image.open(io.BytesIO(jpg)).size, (arena.TILE, arena.TILE))

    def test_sounds_are_16_bit_pcm_and_drawn_the_same_each_time(self):
        with tempfile.TemporaryDirectory() as d:
            for name in ("S_Eat_1", "S_Click", "S_Death"):
                p = os.path.join(d, name + ".wav")
                x = audio.effect(name)
                output.save_wav(x, p, audio.SFX_RATE)
                with wave.open(p) as w:
                    self.assertEqual((w.getsampwidth(), w.getframerate(), w.getnchannels()),
                                     (2, 44100, 1))
                    self.assertGreater(w.getnframes(), 0.02 * 44100)
                self.assertTrue(np.array_equal(x, audio.effect(name)))
                self.assertLessEqual(np.abs(x).max(), 1.0)


if __name__ == "__main__":
    unittest.main()
