"""Draws the pictures of the effects deck: the placeholders either side of a bus fader, the
fader panel's pre-fader and post-fader dividers, and the logo plates of the plug-ins of other
firms that have panels of their own (a plate with the maker's name, one size for all).

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
from make_browser_icons import Canvas, save

# A 3 by 5 pixel font of capitals and digits, one string of rows per glyph.
FONT = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
}

LOGO_SIZE = (96, 20)


def text(canvas, x, y, word, pixel, color):
    """Writes the word in the pixel font with its top-left corner at (x, y)."""
    for char in word:
        rows = FONT.get(char)
        if rows:
            for index, bit in enumerate(rows):
                if bit == "1":
                    col, row = index % 3, index // 3
                    canvas.rect(x + col * pixel, y + row * pixel, x + (col + 1) * pixel, y + (row + 1) * pixel, color)
        x += 4 * pixel


def logo(name):
    """A dark plate with the maker's name in light capitals, centred."""
    width, height = LOGO_SIZE
    c = Canvas(width, height)
    c.rect(0.5, 0.5, width - 0.5, height - 0.5, (60, 60, 60, 255), 3)
    c.rect(1.5, 1.5, width - 1.5, height - 1.5, (36, 36, 36, 255), 2.4)
    pixel = 2 if len(name) * 8 <= width - 8 else 1
    text_width = len(name) * 4 * pixel - pixel
    text(c, (width - text_width) / 2.0, (height - 5 * pixel) / 2.0, name, pixel, (220, 220, 220, 255))
    return c


def placeholder(position):
    """The empty slot of 59 by 178: a dashed frame with a plus sign and a bar on the fader's side."""
    c = Canvas(59, 178)
    edge = (120, 120, 120, 160)
    for y in range(6, 172, 8):
        c.rect(3, y, 4.5, y + 4, edge)
        c.rect(54.5, y, 56, y + 4, edge)
    for x in range(6, 54, 8):
        c.rect(x, 3, x + 4, 4.5, edge)
        c.rect(x, 173.5, x + 4, 175, edge)
    c.circle(29.5, 89, 11, (80, 80, 80, 140))
    c.rect(23, 88, 36, 90, (200, 200, 200, 200))
    c.rect(28.5, 82.5, 30.5, 95.5, (200, 200, 200, 200))
    bar_x = 50 if position == 0 else 7
    c.rect(bar_x, 60, bar_x + 2, 118, (229, 229, 67, 160))
    return c


def divider(post):
    """The corner mark of the fader panel: top left before the fader, bottom right after it."""
    c = Canvas(14, 14)
    color = (160, 160, 160, 255)
    if post:
        c.rect(12, 0, 14, 14, color)
        c.rect(0, 12, 14, 14, color)
    else:
        c.rect(0, 0, 2, 14, color)
        c.rect(0, 0, 14, 2, color)
    return c


LOGOS = [
    ("AudioGamingLogo-Small.png", "AUDIOGAMING"),
    ("mcDSPLogo-Small.png", "MCDSP"),
    ("DearVR_Logo.png", "DEARVR"),
    ("Dehumaniser_Logo.png", "DEHUMANISER"),
    ("GVR_logo_white_small.png", "GVR"),
    ("VisiSonics_Logo.png", "VISISONICS"),
    ("TwoBigEars_3Dception_Logo.png", "3DCEPTION"),
]


def run():
    save("Mixer", "PreFaderPlaceholder.png", placeholder(0))
    save("Mixer", "PostFaderPlaceholder.png", placeholder(1))
    save("Mixer", "FaderDividerPre.png", divider(False))
    save("Mixer", "FaderDividerPost.png", divider(True))
    for file_name, name in LOGOS:
        save("Mixer", file_name, logo(name))
