#!/usr/bin/env python3
"""Generates all of the game's art and sound into a content folder.

    python3 tools/artgen/generate.py --out content --sheet docs/art.png

Every output is a pure function of this folder's code: fixed seeds, sorted iteration,
no timestamps, so two runs write byte-identical files. Pictures are drawn in worker
processes; the results are collected in a fixed order before anything is written.
"""
import argparse
import os
import platform
import sys
import warnings

# numpy picks vectorised loops for the processor it runs on (AVX2, AVX-512 ...), and their float
# results differ in the last bits, which is enough to move an edge pixel. Keeping numpy on its
# baseline loops makes the output the same on every x86-64 machine. Set before numpy is imported;
# features a machine lacks are only warned about, so the warning is silenced.
_X86_DISPATCH = ("SSSE3 SSE41 POPCNT SSE42 AVX F16C FMA3 AVX2 AVX512F AVX512CD AVX512_KNL AVX512_KNM "
                 "AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL AVX512_SPR")
if platform.machine().lower() in ("x86_64", "amd64"):
    os.environ["NPY_DISABLE_CPU_FEATURES"] = _X86_DISPATCH
warnings.filterwarnings("ignore", message="During parsing environment variable", category=RuntimeWarning)


def _ensure_libraries():
    # The build machines' default python3 may be a private interpreter without the Debian
    # imaging packages; fall back to the system one, which has them.
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.execv(system, [system] + sys.argv)
        sys.exit("artgen: needs python3-pil and python3-numpy (apt-get install python3-pil python3-numpy)")


_ensure_libraries()
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from concurrent.futures import ProcessPoolExecutor  # noqa: E402

import ads  # noqa: E402
import arena  # noqa: E402
import boxes  # noqa: E402
import effects  # noqa: E402
import audio  # noqa: E402
import lobby  # noqa: E402
import output  # noqa: E402
import palette  # noqa: E402
import pickups  # noqa: E402
import sheet  # noqa: E402
import shop  # noqa: E402
import skins  # noqa: E402
import ui  # noqa: E402

PLAYGROUND = "Assets/Tarsel/Art/Playground"


def _call(job):
    fn, args, kwargs = job
    return fn(*args, **(kwargs or {}))


def _skin_parts(skin):
    return skins.sprites(skin)


def _ui_jobs():
    """The pieces of the UI atlas: the screens' own, then the lobby's box art."""
    return ui.jobs() + boxes.jobs()


def build_jobs():
    """Every drawing job as key -> (function, args, kwargs), in a fixed order."""
    jobs = {}
    for s in skins.SKINS:
        jobs["skin:" + s["UID"]] = (_skin_parts, (s,), None)
    for name, fn, args, kw, ppu in pickups.atlas_jobs():
        jobs["pickup:" + name] = (fn, args, kw)
    for path, fn, args, kw in pickups.icon_jobs():
        jobs["file:" + path] = (fn, args, kw)
    for name, fn, args, kw in _ui_jobs():
        jobs["ui:" + name] = (fn, args, kw)
    for name in sorted(arena.BACKGROUNDS):
        jobs["bg:" + name] = (arena.tile, (name,), None)
    jobs["wall"] = (arena.wall, (), None)
    jobs["walltile"] = (arena.wall_tile, (), None)
    for uid in sorted(shop.SHOP_ITEMS):
        jobs["shop:" + uid] = (*shop.SHOP_ITEMS[uid], None)
    jobs["appicon"] = (shop.app_icon, (), None)
    for name, fn in ads.jobs():
        jobs["ad:" + name] = (fn, (), None)
    for path, fn, args in lobby.jobs():
        jobs["lobby:" + path] = (fn, args, None)
    for name, fn in effects.jobs():
        jobs["fx:" + name] = (fn, (), None)
    for name in sorted(audio.EFFECTS):
        jobs["sfx:" + name] = (audio.effect, (name,), None)
    for name in sorted(audio.MUSIC):
        jobs["music:" + name] = (audio.MUSIC[name], (), None)
    return jobs


def run(jobs, workers):
    keys = list(jobs)
    if workers <= 1:
        return {k: _call(jobs[k]) for k in keys}
    # the slow jobs first, so the pool finishes together
    with ProcessPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(_call, [jobs[k] for k in keys], chunksize=1))
    return dict(zip(keys, results))


def _split(result):
    return result if isinstance(result, tuple) else (result, None)


def write(res, out):
    """Writes every result under out; returns what the contact sheet shows."""
    p = lambda *parts: os.path.join(out, *parts)  # noqa: E731
    shown = {"skins": [], "pickups": [], "boosts": [], "ui": [], "frames": [], "arena": [],
             "shop": [], "ads": [], "lobby": []}

    # worm skins
    atlas = output.Atlas(width=2048, ppu=skins.PPU)
    for s in skins.SKINS:
        parts = res["skin:" + s["UID"]]
        for name in sorted(parts):
            img, pivot = parts[name]
            atlas.add(name, img, pivot=pivot)
        uid = s["UID"]
        tail = parts.get("T_Tail_" + uid, (None,))[0]
        label = "%s %s (%s)%s" % (uid, s["Name"], palette.RARITY_NAMES[s["Rarity"]], "" if tail else " no tail")
        shown["skins"].append((label, sheet.worm(parts["T_Head_" + uid][0], parts["T_Body_" + uid][0], tail)))
    atlas.save(p("Atlases", "TarselSkins.png"))
    output.save_json(skins.manifest(), p("Config", "skins_manifest.json"))

    # pickups
    atlas = output.Atlas(width=1024, ppu=100)
    for name, fn, args, kw, ppu in pickups.atlas_jobs():
        img = res["pickup:" + name]
        atlas.add(name, img, ppu=ppu)
        shown["pickups"].append((name, img))
    atlas.save(p("Atlases", "Pickups.png"))
    for path, fn, args, kw in pickups.icon_jobs():
        img = res["file:" + path]
        output.save_png(img, p(path))
        shown["boosts"].append((os.path.splitext(os.path.basename(path))[0], img))

    # screens
    atlas = output.Atlas(width=2048, ppu=100, glyphs=True)
    for name, fn, args, kw in _ui_jobs():
        img, border = _split(res["ui:" + name])
        atlas.add(name, img, border=border)
        if border:
            w, h = max(img.width * 3 // 2, img.width + 120), img.height
            if name.startswith(("Panel", "Popup", "Card", "TaskBox")):
                h = img.height + 80
            shown["frames"].append((name + " " + str(list(border)), img))
            shown["frames"].append((name + " stretched", sheet.nine_slice(img, border, w, h)))
        else:
            shown["ui"].append((name, img))
    atlas.save(p("Atlases", "UI.png"))

    # arena
    bg_dir = p(PLAYGROUND, "BGs")
    for name in sorted(arena.BACKGROUNDS):
        img = res["bg:" + name]
        output.save_sprite(img, os.path.join(bg_dir, "T_BGTile_%s.jpg" % name), ppu=arena.TILE_PPU)
        shown["arena"].append(("T_BGTile_%s (2x2)" % name, sheet.tiled(img)))
    img, border = res["wall"]
    output.save_sprite(img, p(PLAYGROUND, "T_Wall.png"), ppu=arena.WALL_PPU, border=border)
    shown["arena"].append(("T_Wall " + str(list(border)), img))
    shown["arena"].append(("T_Wall stretched", sheet.nine_slice(img, border, 640, img.height)))
    shown["arena"] += effects.save(res, p, output)
    img = res["walltile"]
    output.save_sprite(img, p(PLAYGROUND, "T_WallTile.png"), ppu=arena.WALL_PPU)
    strip = sheet.Image.new("RGBA", (img.width * 4, img.height))
    for i in range(4):
        strip.paste(img, (i * img.width, 0))
    shown["arena"].append(("T_WallTile (x4)", strip))
    output.save_json(arena.palette_json(), p("Config", "arena_palette.json"))

    # shop and app icon
    for uid in sorted(shop.SHOP_ITEMS):
        img = res["shop:" + uid]
        output.save_png(img, p("ShopResources", uid + ".png"))
        shown["shop"].append((uid, img))
    img = res["appicon"]
    output.save_png(img, p("Icons", "app_icon.png"))
    shown["shop"].append(("app_icon", sheet.thumb(img, 256)))

    # advertisement cards of the stand-in service, one per creative and language
    for name, fn in ads.jobs():
        for lang in ads.LANGS:
            img = ads.card(res["ad:" + name], name, lang)
            output.save_jpg(img, p("Ads", "AdCard_%s_%s.jpg" % (name, lang)))
            shown["ads"].append(("AdCard_%s_%s" % (name, lang), sheet.thumb(img, 256)))

    # lobby
    shown["lobby"] = lobby.save(res, p, output)

    # sound
    for name in sorted(audio.EFFECTS):
        output.save_wav(res["sfx:" + name], p("Audio", name + ".wav"), audio.SFX_RATE)
    for name in sorted(audio.MUSIC):
        output.save_wav(res["music:" + name], p("Audio", name + ".wav"), audio.MUSIC_RATE)

    output.save_json({"colors": dict(sorted(palette.HEX.items())),
                      "rarity": {n: c for n, c in zip(palette.RARITY_NAMES, palette.RARITY_HEX)}},
                     p("Config", "ui_palette.json"))
    return shown


def contact_sheet(shown, path):
    sh = sheet.Sheet()
    sh.section("Worm skins  (Atlases/TarselSkins: T_Head_/T_Body_/T_Tail_<UID>)", shown["skins"])
    sh.section("Pickups  (Atlases/Pickups)", shown["pickups"])
    sh.section("Boost icons  (%s/Boosts)" % PLAYGROUND, shown["boosts"])
    sh.section("UI pieces  (Atlases/UI)", shown["ui"])
    sh.section("UI frames, 9-slice borders [left, bottom, right, top]  (Atlases/UI)", shown["frames"])
    sh.section("Arena  (%s)" % PLAYGROUND, shown["arena"])
    sh.section("Shop pictures (ShopResources) and app icon (Icons)", shown["shop"])
    sh.section("Advertisement cards  (Ads/AdCard_<creative>_<lang>.jpg)", shown["ads"])
    sh.section("Lobby  (%s)" % lobby.LOBBY, shown["lobby"])
    sh.section("Palette", sheet.swatches(sorted(palette.HEX)))
    output.ensure_dir(path)
    sh.render(path)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default="content", help="content folder to write into")
    ap.add_argument("--sheet", default=None, help="where to write the contact sheet PNG")
    ap.add_argument("--jobs", type=int, default=min(16, os.cpu_count() or 1),
                    help="worker processes (1 draws everything in this process)")
    args = ap.parse_args(argv)
    res = run(build_jobs(), args.jobs)
    shown = write(res, args.out)
    if args.sheet:
        contact_sheet(shown, args.sheet)


if __name__ == "__main__":
    main()
