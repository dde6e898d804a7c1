"""The one palette every generated picture draws from.

UI code should use the same values; generate.py writes them to
content/Config/ui_palette.json so the engine never copies hex strings by hand.
"""

# Sorted by role. Each entry is an sRGB hex string.
HEX = {
    # outlines and text
    "ink": "#2D2A4A",
    "ink_soft": "#5B5680",
    "white": "#FFFFFF",
    # warm paper of panels
    "cream": "#FFF7E8",
    "cream_shade": "#F1DFC4",
    "sand": "#E9C98F",
    # primary hues, each with a darker partner used for lips, rims and shading
    "green": "#62D54B",
    "green_dark": "#2E9E3C",
    "blue": "#3FAAF5",
    "blue_dark": "#1E6CC8",
    "sky": "#9EDCFF",
    "red": "#FF5B5F",
    "red_dark": "#C5303F",
    "yellow": "#FFD33D",
    "gold": "#F5A623",
    "gold_dark": "#B8700F",
    "orange": "#FF9838",
    "orange_dark": "#D2621A",
    "purple": "#9D61E8",
    "purple_dark": "#6736B6",
    "pink": "#FF74AC",
    "pink_dark": "#D13F7E",
    "teal": "#2FCDB8",
    "teal_dark": "#16917F",
    "grey": "#B9C0CE",
    "grey_dark": "#7D8599",
    "night": "#23214A",
    "night_dark": "#15132F",
}

# Wardrobe tab colours, indexed by the rarity value (basic, rare, epic, VIP).
RARITY_HEX = ["#8FA3B8", "#3FAAF5", "#9D61E8", "#F5A623"]
RARITY_NAMES = ["BASIC", "RARE", "EPIC", "VIP"]


def rgb(name_or_hex):
    """A palette name or a '#RRGGBB' string as an (r, g, b) float tuple in 0..1."""
    h = HEX.get(name_or_hex, name_or_hex)
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def to_hex(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v * 255)))) for v in c[:3])


def mix(a, b, t):
    a, b = rgb(a) if isinstance(a, str) else a, rgb(b) if isinstance(b, str) else b
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lighten(c, t):
    return mix(c, (1.0, 1.0, 1.0), t)


def darken(c, t):
    return mix(c, rgb("ink"), t)


INK = rgb("ink")
WHITE = rgb("white")
