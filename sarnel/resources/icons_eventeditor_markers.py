"""Draws the images of the event editor's logic tracks: the tempo marker's metronome icon.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import HERE, Canvas, save

DARK = (20, 40, 60, 255)
LIGHT = (235, 245, 255, 255)


def tempo_icon():
    # 15 x 12: a small metronome, a trapezoid body with its pendulum.
    c = Canvas(15, 12)
    c.polygon([(4.5, 0.5), (10.5, 0.5), (13.5, 11.5), (1.5, 11.5)], DARK)
    c.polygon([(5.5, 2.0), (9.5, 2.0), (11.5, 9.5), (3.5, 9.5)], LIGHT)
    c.line(7.5, 9.5, 10.5, 2.5, 1.2, DARK)
    c.circle(9.3, 5.0, 1.1, DARK)
    return c


def run():
    os.makedirs(os.path.join(HERE, "MultiTrack"), exist_ok=True)
    images = [("TempoIcon", "TempoIcon.png", tempo_icon())]
    for _, name, canvas in images:
        save("MultiTrack", name, canvas)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/MultiTrack">']
    lines += ['    <file alias="%s">MultiTrack/%s</file>' % (alias, name) for alias, name, _ in images]
    lines += ["</qresource>", "</RCC>"]
    with open(os.path.join(HERE, "EventEditorMarkerIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    run()
