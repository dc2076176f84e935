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


def plate(width, height, on):
    """A dark rounded button plate, lit gold when on."""
    c = Canvas(width, height)
    c.rect(0.5, 0.5, width - 0.5, height - 0.5, OUTLINE, 3)
    c.rect(1.3, 1.3, width - 1.3, height - 1.3, (250, 199, 71, 255) if on else (96, 96, 96, 255), 2.4)
    return c


INK = (20, 20, 20, 255)


def link_button(on):
    """Two chain links side by side."""
    c = plate(24, 14, on)
    c.ring(9, 7, 3.2, 1.2, INK)
    c.ring(15, 7, 3.2, 1.2, INK)
    return c


def time_button(on):
    """A clock face: the time delay."""
    c = plate(40, 18, on)
    c.ring(20, 9, 5.5, 1.2, INK)
    c.line(20, 9, 20, 5, 1.2, INK)
    c.line(20, 9, 23, 9, 1.2, INK)
    return c


def tempo_button(on):
    """A metronome: the tempo delay."""
    c = plate(40, 18, on)
    c.polygon([(16, 15), (24, 15), (21.5, 3), (18.5, 3)], INK)
    c.line(20, 13, 24, 5, 1.2, (250, 250, 250, 255))
    return c


def note(c, x, y, stem=True, dot=False, flag=False):
    c.circle(x, y, 2.2, INK)
    if stem:
        c.line(x + 2, y, x + 2, y - 8, 1.1, INK)
    if flag:
        c.line(x + 2, y - 8, x + 5, y - 5, 1.1, INK)
    if dot:
        c.circle(x + 5, y, 0.9, INK)


def note_button(kind, on):
    c = plate(27, 21, on)
    if kind == "half":
        c.ring(12, 14, 2.4, 1.0, INK)
        c.line(14.2, 14, 14.2, 6, 1.1, INK)
    elif kind == "dotted":
        note(c, 12, 14, dot=True)
    elif kind == "quarter":
        note(c, 12, 14)
    else:
        note(c, 12, 14, flag=True)
    return c


def quant_off(on):
    """The button that turns quantization off: a crossed circle."""
    c = plate(27, 44, on)
    c.ring(13.5, 22, 6, 1.2, INK)
    c.line(9.5, 26, 17.5, 18, 1.2, INK)
    return c


def brace(width):
    """A flat brace that groups button columns above a caption."""
    c = Canvas(width, 6)
    grey = (175, 175, 175, 255)
    c.line(1, 0, 1, 3, 1, grey)
    c.line(width - 1, 0, width - 1, 3, 1, grey)
    c.line(1, 3, width - 1, 3, 1, grey)
    c.line(width / 2, 3, width / 2, 6, 1, grey)
    return c


def dice_button(on):
    """A die: the trigger probability switch."""
    c = plate(24, 20, on)
    c.rect(6, 4, 18, 16, INK, 2)
    for x, y in ((9, 7), (15, 13), (12, 10)):
        c.circle(x, y, 1.2, (250, 250, 250, 255))
    return c


def pause_button(on):
    c = plate(40, 20, on)
    c.rect(16, 5, 18.5, 15, INK)
    c.rect(21.5, 5, 24, 15, INK)
    return c


def reset_button(on):
    c = plate(40, 20, on)
    c.ring(20, 10, 4.5, 1.3, INK)
    c.polygon([(24, 4), (27, 8), (22, 8)], INK)
    return c


def reveal_across(on):
    """A small triangle pointing across the unit; it points back when the drawer is open."""
    c = Canvas(12, 12)
    grey = (175, 175, 175, 255) if not on else (250, 199, 71, 255)
    if on:
        c.polygon([(9, 2), (9, 10), (3, 6)], grey)
    else:
        c.polygon([(3, 2), (3, 10), (9, 6)], grey)
    return c


def run():
    for on, state in ((False, "Off"), (True, "On")):
        save("Mixer", "ChannelsLinkButton%s.png" % state, link_button(on))
        save("TriggerBehavior", "DelayTypeTimeButton%s.png" % state, time_button(on))
        save("TriggerBehavior", "DelayTypeTempoButton%s.png" % state, tempo_button(on))
        save("TriggerBehavior", "QuantOffButton%s.png" % state, quant_off(on))
        save("TriggerBehavior", "QuantHalfNoteButton%s.png" % state, note_button("half", on))
        save("TriggerBehavior", "QuantDottedQuarterNote%s.png" % state, note_button("dotted", on))
        save("TriggerBehavior", "QuantQuarterNote%s.png" % state, note_button("quarter", on))
        save("TriggerBehavior", "QuantEighthNote%s.png" % state, note_button("eighth", on))
        save("TriggerBehavior", "LogicRandomizationButton%s.png" % state, dice_button(on))
        save("LoudnessMeter", "PauseButton%s.png" % state, pause_button(on))
        save("LoudnessMeter", "ResetButton%s.png" % state, reset_button(on))
        save("MultiTrack", "RevealAcrossButton%s.png" % state, reveal_across(on))
    # The wide brace goes under the four "Bars" columns, the narrow one under the two "Notes"
    # columns, whatever their names say.
    save("TriggerBehavior", "QuantNoteBraceIcon.png", brace(113))
    save("TriggerBehavior", "QuantBarBraceIcon.png", brace(57))

    save("Mixer", "SidechainOnButtonOff.png", toggle(False))
    save("Mixer", "SidechainOnButtonOn.png", toggle(True))
    save("Mixer", "LFEFaderHandle.png", lfe_handle())
