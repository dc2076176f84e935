"""Draws the editor type switch of the transport bar: the tracks, strips and API-capture buttons
in their off and on looks, and the separator between them; writes TransportIcons.qrc.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import HERE, Canvas, save

WIDTH, HEIGHT = 24, 21
FACE_OFF = (64, 64, 64, 255)
FACE_ON = (153, 153, 153, 255)
EDGE = (30, 30, 30, 255)
INK_OFF = (170, 170, 170, 255)
INK_ON = (26, 26, 26, 255)


def button(kind, on):
    c = Canvas(WIDTH, HEIGHT)
    c.rect(0.5, 0.5, WIDTH - 0.5, HEIGHT - 0.5, EDGE, 3)
    c.rect(1.3, 1.3, WIDTH - 1.3, HEIGHT - 1.3, FACE_ON if on else FACE_OFF, 2.4)
    ink = INK_ON if on else INK_OFF
    if kind == "tracks":
        # Three horizontal lanes with regions on them.
        for i, (x0, x1) in enumerate(((5, 15), (8, 19), (5, 12))):
            y = 6 + i * 4.5
            c.line(4, y, 20, y, 0.7, ink)
            c.rect(x0, y - 1.5, x1, y + 1.5, ink, 0.8)
    elif kind == "strips":
        # Three channel strips with their faders.
        for i, knob in enumerate((8, 12, 6.5)):
            x = 7 + i * 5
            c.line(x, 4.5, x, 16.5, 1.0, ink)
            c.rect(x - 2, knob - 1.2, x + 2, knob + 1.2, ink, 0.6)
    elif kind == "capture":
        # Lines of captured calls beside a play mark.
        c.polygon([(5, 6), (10, 10.5), (5, 15)], ink)
        for y in (6.5, 10.5, 14.5):
            c.line(12, y, 19.5, y, 1.3, ink)
    return c


def separator():
    c = Canvas(WIDTH, 3)
    c.line(3, 1.5, WIDTH - 3, 1.5, 1.0, (77, 77, 77, 255))
    return c


def images():
    result = []
    for stem, kind in (("MultiTrackEditorButton", "tracks"), ("MixingDeskEditorButton", "strips"),
                       ("ApiCaptureEditorButton", "capture")):
        result.append((stem + "Off.png", button(kind, False)))
        result.append((stem + "On.png", button(kind, True)))
    result.append(("EditorButtonGroupSeparator.png", separator()))
    return result


def run():
    os.makedirs(os.path.join(HERE, "MultiTrack"), exist_ok=True)
    drawn = images()
    lines = ["<!DOCTYPE RCC><RCC version=\"1.0\">", "<qresource prefix=\"/MultiTrack\">"]
    for name, canvas in sorted(drawn, key=lambda item: item[0]):
        save("MultiTrack", name, canvas)
        lines.append("    <file alias=\"%s\">MultiTrack/%s</file>" % (name, name))
    lines += ["</qresource>", "</RCC>"]
    with open(os.path.join(HERE, "TransportIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    run()
