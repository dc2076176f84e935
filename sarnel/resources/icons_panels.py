"""Draws the pictures of the event properties pane: the text cursor that an empty tag or
user-property entry shows.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import HERE, Canvas, save

INK = (40, 40, 40, 255)


def edit_cursor():
    # An I-beam: a stem with short serifs at both ends.
    c = Canvas(7, 11)
    c.line(3.5, 1.5, 3.5, 9.5, 1.2, INK)
    c.line(1.5, 1.0, 5.5, 1.0, 1.0, INK)
    c.line(1.5, 10.0, 5.5, 10.0, 1.0, INK)
    return c


OFF_FACE = (58, 61, 61, 255)
ON_FACE = (250, 217, 71, 255)
OFF_INK = (170, 170, 170, 255)
ON_INK = (30, 30, 30, 255)


def button(width, height, on, draw):
    # A rounded face with its glyph: light ink on grey while off, dark ink on yellow while on.
    c = Canvas(width, height)
    c.rect(0.5, 0.5, width - 0.5, height - 0.5, ON_FACE if on else OFF_FACE, 3.0)
    draw(c, ON_INK if on else OFF_INK)
    return c


def polyline(c, points, width, ink):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, width, ink)


def attenuation_curve(kind):
    # The roll-off shapes: gain (up) over distance (right) on a 28 by 18 face.
    def shape(t):
        if kind == "LinearSquared":
            return (1 - t) ** 2
        if kind == "Linear":
            return 1 - t
        if kind == "Inverse":
            return 1 / (1 + 6 * t) if t < 1 else 0
        if kind == "InverseTapered":
            return (1 / (1 + 6 * t)) * (1 - t)
        return 1.0

    def draw(c, ink):
        points = [(5 + 18 * i / 12.0, 4 + 10 * (1 - shape(i / 12.0))) for i in range(13)]
        polyline(c, points, 1.4, ink)
        if kind == "Off":
            c.line(6, 14, 22, 4, 1.2, ink)
    return draw


def envelopment(kind):
    def draw(c, ink):
        if kind == "Auto":
            c.ring(14, 9, 6, 1.4, ink)
            c.circle(14, 9, 2, ink)
        elif kind == "User":
            c.ring(14, 9, 6, 1.4, ink)
            c.line(14, 9, 18, 5, 1.4, ink)
        else:
            c.ring(14, 9, 6, 1.4, ink)
            c.line(9, 14, 19, 4, 1.4, ink)
    return draw


def slope(steepness):
    def draw(c, ink):
        c.line(4, 5, 12, 5, 1.4, ink)
        c.line(12, 5, 12 + 12.0 / steepness, 14, 1.4, ink)
        c.line(16, 5, 24, 5, 1.0, ink)
    return draw


def lfe_icon():
    # "LFE" as three block letters on a 22 by 12 face.
    c = Canvas(22, 12)
    ink = (230, 230, 230, 255)
    c.line(3, 2, 3, 10, 1.4, ink)
    c.line(3, 10, 6.5, 10, 1.4, ink)
    c.line(9, 2, 9, 10, 1.4, ink)
    c.line(9, 2, 12.5, 2, 1.4, ink)
    c.line(9, 6, 12, 6, 1.4, ink)
    c.line(15, 2, 15, 10, 1.4, ink)
    c.line(15, 2, 18.5, 2, 1.4, ink)
    c.line(15, 6, 18, 6, 1.4, ink)
    c.line(15, 10, 18.5, 10, 1.4, ink)
    return c


def run():
    os.makedirs(os.path.join(HERE, "Tags"), exist_ok=True)
    names = ["EditCursor.png"]
    save("Tags", names[0], edit_cursor())
    groups = {"3DPanner": [], "3EQ": [], "Mixer": []}
    for folder in groups:
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for kind in ["LinearSquared", "Linear", "Inverse", "InverseTapered", "Off"]:
        for state, on in (("Off", False), ("On", True)):
            name = "DistanceAttn%sButton%s.png" % (kind, state)
            save("3DPanner", name, button(28, 18, on, attenuation_curve(kind)))
            groups["3DPanner"].append(name)
    for kind in ["Auto", "User", "Off"]:
        for state, on in (("Off", False), ("On", True)):
            name = "Envelopment%sButton%s.png" % (kind, state)
            save("3DPanner", name, button(28, 18, on, envelopment(kind)))
            groups["3DPanner"].append(name)
    for steepness in (12, 24, 48):
        for state, on in (("Off", False), ("On", True)):
            name = "Slope%dButton%s.png" % (steepness, state)
            save("3EQ", name, button(28, 18, on, slope(steepness / 12.0)))
            groups["3EQ"].append(name)
    save("Mixer", "LFEIcon.png", lfe_icon())
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/Tags">']
    lines += ['    <file alias="%s">Tags/%s</file>' % (n, n) for n in names]
    lines += ["</qresource>"]
    for folder in ("3DPanner", "3EQ"):
        lines += ['<qresource prefix="/%s">' % folder]
        lines += ['    <file alias="%s">%s/%s</file>' % (n, folder, n) for n in groups[folder]]
        lines += ["</qresource>"]
    lines += ['<qresource prefix="/Mixer">', '    <file alias="LFEIcon">Mixer/LFEIcon.png</file>', "</qresource>"]
    lines += ["</RCC>"]
    with open(os.path.join(HERE, "PanelsIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")
