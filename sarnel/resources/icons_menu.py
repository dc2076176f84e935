"""Draws the menu icons: the colour swatches of "Set Color" and the check box that marks the
colour in use.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import HERE, Canvas, save

OUTLINE = (40, 40, 40, 255)

# The named colours of instruments, strips and tracks, as the mixer strips paint them.
COLORS = {
    "Blue": (58, 133, 238),
    "Cyan": (58, 178, 238),
    "Green": (88, 238, 58),
    "Magenta": (238, 58, 238),
    "Red": (238, 79, 58),
    "Yellow": (214, 238, 58),
}


def swatch(rgb):
    c = Canvas(16)
    c.rect(1.5, 1.5, 14.5, 14.5, OUTLINE, 2)
    c.rect(2.5, 2.5, 13.5, 13.5, rgb + (255,), 1.5)
    return c


def checkbox_checked():
    c = Canvas(16)
    c.rect(1.5, 1.5, 14.5, 14.5, OUTLINE, 2)
    c.rect(2.5, 2.5, 13.5, 13.5, (245, 245, 245, 255), 1.5)
    c.line(4.5, 8.5, 7, 11, 1.8, OUTLINE)
    c.line(7, 11, 11.8, 4.8, 1.8, OUTLINE)
    return c


def run():
    os.makedirs(os.path.join(HERE, "Menu"), exist_ok=True)
    names = []
    for name, rgb in COLORS.items():
        names.append(name + "ModuleColorIcon.png")
        save("Menu", names[-1], swatch(rgb))
    names.append("CheckboxChecked.png")
    save("Menu", names[-1], checkbox_checked())
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/Menu">']
    lines += ['    <file alias="%s">Menu/%s</file>' % (n, n) for n in names]
    lines += ["</qresource>", "</RCC>"]
    with open(os.path.join(HERE, "MenuIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")
