"""Draws the pictures of a mixer strip's own buttons: the ultra-slim solo and mute pair (the
normal size is the style table's, so that one icon serves both strip widths) and the power
switch of the 3-band equaliser strip.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
from make_browser_icons import Canvas, save

OUTLINE = (20, 20, 20, 255)
SOLO = (250, 199, 71, 255)
MUTE = (70, 150, 230, 255)


def letter(c, kind, x0, y0, h, color):
    """An "S" or an "M" of strokes, h pixels high, from (x0, y0)."""
    w = h * 0.7
    t = max(1.2, h / 6)
    if kind == "M":
        c.line(x0, y0 + h, x0, y0, t, color)
        c.line(x0, y0, x0 + w / 2, y0 + h * 0.6, t, color)
        c.line(x0 + w / 2, y0 + h * 0.6, x0 + w, y0, t, color)
        c.line(x0 + w, y0, x0 + w, y0 + h, t, color)
        return
    c.line(x0 + w, y0, x0, y0, t, color)
    c.line(x0, y0, x0, y0 + h / 2, t, color)
    c.line(x0, y0 + h / 2, x0 + w, y0 + h / 2, t, color)
    c.line(x0 + w, y0 + h / 2, x0 + w, y0 + h, t, color)
    c.line(x0 + w, y0 + h, x0, y0 + h, t, color)


def monitor_button(kind, width, height, on):
    """A dark plate with the letter, the plate lit in the button's colour when on."""
    c = Canvas(width, height)
    c.rect(0.5, 0.5, width - 0.5, height - 0.5, OUTLINE, 2.5)
    lit = SOLO if kind == "S" else MUTE
    c.rect(1.3, 1.3, width - 1.3, height - 1.3, lit if on else (96, 96, 96, 255), 2)
    h = height * 0.5
    letter(c, kind, (width - h * 0.7) / 2, (height - h) / 2, h, OUTLINE if on else (200, 200, 200, 255))
    return c


def power_button(on):
    """The power mark on a round plate: lit green while the equaliser runs."""
    c = Canvas(40, 32)
    c.circle(20, 16, 11, OUTLINE)
    c.circle(20, 16, 10, (70, 70, 70, 255))
    mark = (139, 216, 45, 255) if on else (150, 150, 150, 255)
    c.ring(20, 17, 6, 1.8, mark)
    c.rect(17.5, 8, 22.5, 13, (70, 70, 70, 255))
    c.line(20, 8.5, 20, 16, 1.8, mark)
    return c


def run():
    for on, state in ((False, "Off"), (True, "On")):
        save("Mixer", "UltraSlimSoloButton%s.png" % state, monitor_button("S", 14, 12, on))
        save("Mixer", "UltraSlimMuteButton%s.png" % state, monitor_button("M", 14, 12, on))
        save("3EQ", "3EQStripPower%s.png" % state, power_button(on))
