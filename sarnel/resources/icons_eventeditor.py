"""Draws the images of the multitrack event editor: the head of the cursor and playhead markers
on the rulers, the mouse cursors over the fade handles of instruments and over the edges of
transition sounds that have no length yet.

Imported and run by make_browser_icons.py; the PNG files are written next to this script.
"""
import os

from make_browser_icons import HERE, Canvas, save

LIGHT = (238, 238, 238, 230)
DARK = (30, 30, 30, 255)


def timeline_cursor():
    # 19 x 10: a downward triangle whose tip sits over the marker line at x = 9.
    c = Canvas(19, 10)
    c.polygon([(0.5, 0.5), (18.5, 0.5), (9.5, 9.5)], LIGHT)
    return c


def fade_cursor(rising):
    # 32 x 32: a fade curve with a resize arrow; the hot spot lies on the arrow's centre.
    c = Canvas(32)
    for step in range(12):
        t = step / 11.0
        x = 4 + t * 24
        y = 26 - (1 - (1 - t) ** 2) * 20 if rising else 6 + t * t * 20
        c.circle(x, y, 1.6, DARK)
        c.circle(x, y, 1.0, LIGHT)
    cx = 23 if rising else 8
    c.line(cx - 6, 16, cx + 6, 16, 2.2, DARK)
    c.polygon([(cx - 8, 16), (cx - 4, 12), (cx - 4, 20)], DARK)
    c.polygon([(cx + 8, 16), (cx + 4, 12), (cx + 4, 20)], DARK)
    c.line(cx - 5, 16, cx + 5, 16, 1.0, LIGHT)
    return c


def lead_cursor(lead_in):
    # 32 x 32: an edge with an arrow pulling a transition sound of no length out of it; the hot
    # spot lies on the edge (x = 12 for the lead-in, 20 for the lead-out).
    c = Canvas(32)
    edge = 12 if lead_in else 20
    tip = 28 if lead_in else 4
    back = 1 if lead_in else -1
    c.line(edge, 6, edge, 26, 3.0, DARK)
    c.line(edge, 7, edge, 25, 1.2, LIGHT)
    c.line(edge + 2 * back, 16, tip - 5 * back, 16, 3.0, DARK)
    c.polygon([(tip, 16), (tip - 7 * back, 10), (tip - 7 * back, 22)], DARK)
    c.polygon([(tip - 2 * back, 16), (tip - 6 * back, 12.5), (tip - 6 * back, 19.5)], LIGHT)
    c.line(edge + 2 * back, 16, tip - 5 * back, 16, 1.2, LIGHT)
    return c


def event_sound_reference_icon():
    # 9 x 9: a small arrow into a box, the mark of an instrument that plays another event.
    c = Canvas(9, 9)
    c.line(1.0, 1.0, 8.0, 1.0, 1.0, LIGHT)
    c.line(8.0, 1.0, 8.0, 8.0, 1.0, LIGHT)
    c.line(8.0, 8.0, 1.0, 8.0, 1.0, LIGHT)
    c.line(1.0, 8.0, 1.0, 1.0, 1.0, LIGHT)
    c.polygon([(2.5, 3.0), (6.5, 4.5), (2.5, 6.0)], LIGHT)
    return c


def run():
    os.makedirs(os.path.join(HERE, "MultiTrack"), exist_ok=True)
    images = [
        ("TimelineCursor.png", "TimelineCursor.png", timeline_cursor()),
        ("FadeInCursor", "FadeInCursor.png", fade_cursor(True)),
        ("FadeOutCursor", "FadeOutCursor.png", fade_cursor(False)),
        ("EventSoundReferenceIcon.png", "EventSoundReferenceIcon.png", event_sound_reference_icon()),
        ("TransitionTimelineLeadInCursor", "TransitionTimelineLeadInCursor.png", lead_cursor(True)),
        ("TransitionTimelineLeadOutCursor", "TransitionTimelineLeadOutCursor.png", lead_cursor(False)),
    ]
    for _, name, canvas in images:
        save("MultiTrack", name, canvas)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/MultiTrack">']
    lines += ['    <file alias="%s">MultiTrack/%s</file>' % (alias, name) for alias, name, _ in images]
    lines += ["</qresource>", "</RCC>"]
    with open(os.path.join(HERE, "EventEditorIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    run()
