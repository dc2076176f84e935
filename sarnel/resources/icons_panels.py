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


def run():
    os.makedirs(os.path.join(HERE, "Tags"), exist_ok=True)
    names = ["EditCursor.png"]
    save("Tags", names[0], edit_cursor())
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/Tags">']
    lines += ['    <file alias="%s">Tags/%s</file>' % (n, n) for n in names]
    lines += ["</qresource>", "</RCC>"]
    with open(os.path.join(HERE, "PanelsIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")
