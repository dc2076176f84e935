"""Draws the pictures of the deck: the standard faces of toggle buttons that have no images of
their own, and the round handle of small faders.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
from make_browser_icons import Canvas, save

OUTLINE = (20, 20, 20, 255)


def toggle(on):
    """A small rounded switch plate with a lamp: dark when off, lit green when on."""
    c = Canvas(24, 14)
    c.rect(0.5, 0.5, 23.5, 13.5, OUTLINE, 3)
    c.rect(1.3, 1.3, 22.7, 12.7, (96, 96, 96, 255) if not on else (120, 120, 120, 255), 2.4)
    c.rect(1.3, 1.3, 22.7, 5, (128, 128, 128, 255) if not on else (150, 150, 150, 255), 2.4)
    c.circle(12, 7, 3.2, OUTLINE)
    c.circle(12, 7, 2.4, (139, 216, 45, 255) if on else (52, 60, 44, 255))
    return c


def lfe_handle():
    """The round handle of small faders; the fader paints the circle itself, the image sets its size."""
    c = Canvas(14, 14)
    c.circle(7, 7, 6.5, (255, 255, 255, 255))
    return c


def run():
    save("Mixer", "SidechainOnButtonOff.png", toggle(False))
    save("Mixer", "SidechainOnButtonOn.png", toggle(True))
    save("Mixer", "LFEFaderHandle.png", lfe_handle())
