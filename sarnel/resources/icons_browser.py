"""Draws the pictures of the browser panes: the search box's search, drop-down and clear icons,
and the white glyphs of the footer buttons, which the pane tints in the style colour.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import Canvas, HERE, save

GLYPH = (190, 190, 190, 255)
WHITE = (255, 255, 255, 255)


def magnifier(drop_down):
    """A lens with its handle; the drop-down form adds a small triangle at its right."""
    c = Canvas(18 if drop_down else 14, 14)
    c.ring(5.5, 5.5, 4.2, 1.4, GLYPH)
    c.line(8.6, 8.6, 12, 12, 1.8, GLYPH)
    if drop_down:
        c.polygon([(13, 6), (17.5, 6), (15.25, 9)], GLYPH)
    return c


def clear():
    """A grey disc with a dark cross."""
    c = Canvas(14, 14)
    c.circle(7, 7, 6, GLYPH)
    dark = (51, 51, 51, 255)
    c.line(4.5, 4.5, 9.5, 9.5, 1.5, dark)
    c.line(9.5, 4.5, 4.5, 9.5, 1.5, dark)
    return c


def plus(c, x, y):
    c.line(x - 2.5, y, x + 2.5, y, 1.4, WHITE)
    c.line(x, y - 2.5, x, y + 2.5, 1.4, WHITE)


def new_folder():
    c = Canvas(20, 14)
    c.rect(1, 3, 6.5, 5, WHITE, 0.8)
    c.rect(1, 4.2, 13, 12.5, WHITE, 1)
    plus(c, 16.5, 4)
    return c


def new_event():
    c = Canvas(20, 14)
    c.polygon([(8, 1.5), (3, 8), (6.5, 8), (5.5, 12.5), (10.5, 6), (7, 6)], WHITE)
    plus(c, 16.5, 4)
    return c


def new_tag():
    c = Canvas(20, 14)
    c.polygon([(1, 4), (8, 4), (11.5, 8), (8, 12), (1, 12)], WHITE)
    c.circle(3.5, 8, 1, (0, 0, 0, 0))
    plus(c, 16.5, 4)
    return c


def new_bank():
    c = Canvas(20, 14)
    for y in (3, 6.5, 10):
        c.rect(1.5, y, 12, y + 2.2, WHITE, 0.6)
    plus(c, 16.5, 4)
    return c


def run():
    for folder in ("SearchBox", "BrowserFooter"):
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    save("SearchBox", "SearchIcon.png", magnifier(False))
    save("SearchBox", "SearchIconDropDown.png", magnifier(True))
    save("SearchBox", "ClearIcon.png", clear())
    save("BrowserFooter", "NewFolder.png", new_folder())
    save("BrowserFooter", "NewEvent.png", new_event())
    save("BrowserFooter", "NewTag.png", new_tag())
    save("BrowserFooter", "NewBank.png", new_bank())
