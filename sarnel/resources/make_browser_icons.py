#!/usr/bin/env python3
"""Draws the small icons of the browser rows and their source-control states, and the buttons
and icons the style table names.

Each icon is drawn at four times its size from simple shapes and scaled down, so edges are
smooth. Run from any folder; the PNG files are written next to this script.
"""
import math
import os
import struct
import zlib

SCALE = 4
HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    """A square canvas, or `size` wide and `height` tall."""

    def __init__(self, size, height=None):
        self.size = size
        self.height = height or size
        self.n = size * SCALE
        self.px = [[(0, 0, 0, 0)] * self.n for _ in range(self.height * SCALE)]

    def fill(self, inside, color):
        for y in range(self.height * SCALE):
            for x in range(self.n):
                if inside((x + 0.5) / SCALE, (y + 0.5) / SCALE):
                    self.px[y][x] = color

    def rect(self, x0, y0, x1, y1, color, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 + 1e-9
        self.fill(inside, color)

    def circle(self, cx, cy, r, color):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)

    def ring(self, cx, cy, r, width, color):
        self.fill(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)

    def line(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
        self.fill(inside, color)

    def polygon(self, points, color):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, color)

    def png(self):
        rows = []
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        r, g, b, a = self.px[y * SCALE + sy][x * SCALE + sx]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                alpha = acc[3] / (SCALE * SCALE)
                if acc[3] > 0:
                    row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                                  round(alpha)])
                else:
                    row += bytes([0, 0, 0, 0])
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.size, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def save(folder, name, canvas):
    with open(os.path.join(HERE, folder, name), "wb") as out:
        out.write(canvas.png())


FOLDER = (226, 178, 84, 255)
FOLDER_DARK = (178, 132, 52, 255)
PAGE = (222, 222, 222, 255)
PAGE_EDGE = (150, 150, 150, 255)
WAVE = (70, 140, 220, 255)
ERROR = (229, 75, 60, 255)


def folder(open_):
    c = Canvas(16)
    c.rect(1, 3, 7, 6, FOLDER_DARK, 1)
    c.rect(1, 4.5, 15, 14, FOLDER_DARK, 1)
    if open_:
        c.polygon([(3, 7), (15.5, 7), (13.5, 14), (1, 14)], FOLDER)
    else:
        c.rect(1, 6, 15, 14, FOLDER, 1)
    return c


def page(wave_color):
    c = Canvas(16)
    c.polygon([(3, 1), (10, 1), (13.5, 4.5), (13.5, 15), (3, 15)], PAGE_EDGE)
    c.polygon([(4, 2), (9.5, 2), (12.5, 5), (12.5, 14), (4, 14)], PAGE)
    c.polygon([(9.5, 1.5), (13, 5), (9.5, 5)], PAGE_EDGE)
    for i, h in enumerate([1.5, 3.5, 2.5, 4.5, 2, 3, 1.5]):
        x = 5 + i * 1.1
        c.line(x, 10 - h, x, 10 + h, 0.7, wave_color)
    return c


def missing():
    c = page((160, 160, 160, 255))
    c.line(5, 7, 11, 13, 1.6, ERROR)
    c.line(11, 7, 5, 13, 1.6, ERROR)
    return c


def status(color, mark=None, others=None):
    """A dot in the state's colour; a white mark inside; a second dot for other users."""
    c = Canvas(12)
    c.circle(6, 6, 5.5, (40, 40, 40, 255))
    c.circle(6, 6, 4.6, color)
    if mark == "check":
        c.line(3.6, 6.2, 5.3, 7.9, 1.3, (255, 255, 255, 255))
        c.line(5.3, 7.9, 8.6, 4.2, 1.3, (255, 255, 255, 255))
    elif mark == "plus":
        c.line(6, 3.5, 6, 8.5, 1.4, (255, 255, 255, 255))
        c.line(3.5, 6, 8.5, 6, 1.4, (255, 255, 255, 255))
    elif mark == "down":
        c.polygon([(3.5, 4.5), (8.5, 4.5), (6, 8.5)], (255, 255, 255, 255))
    elif mark == "lock":
        c.rect(4, 5.5, 8, 8.6, (255, 255, 255, 255), 0.5)
        c.ring(6, 5.2, 1.9, 0.8, (255, 255, 255, 255))
    if others:
        c.circle(9.6, 9.6, 2.4, (40, 40, 40, 255))
        c.circle(9.6, 9.6, 1.7, others)
    return c


OUT_OF_SYNC = (232, 150, 40, 255)
CHECKED_OUT = (200, 60, 60, 255)
ADDED = (70, 170, 90, 255)
LOCKED = (70, 120, 210, 255)
OTHER = (130, 130, 130, 255)
OTHER_LOCK = (70, 120, 210, 255)
OTHER_DELETE = (229, 75, 60, 255)
OTHER_EDIT = (232, 150, 40, 255)


# Buttons and icons named by the style table: a light glyph, on a highlight when switched on and
# dimmed when disabled.
GLYPH = (224, 224, 224, 255)
GLYPH_ON = (30, 30, 30, 255)
HIGHLIGHT = (249, 210, 14, 255)
DIMMED = (120, 120, 120, 255)
RECORD = (229, 75, 60, 255)
BUS = (90, 160, 230, 255)


def glyph(kind, size=16, state="off"):
    c = Canvas(size)
    s = size / 16.0
    fg = {"off": GLYPH, "on": GLYPH_ON, "disabled": DIMMED}[state]
    if state == "on":
        c.rect(0.5, 0.5, size - 0.5, size - 0.5, HIGHLIGHT, 3 * s)

    def at(*points):
        return [(x * s, y * s) for x, y in points]

    if kind == "play":
        c.polygon(at((5, 3.5), (12.5, 8), (5, 12.5)), fg)
    elif kind == "stop":
        c.rect(4.5 * s, 4.5 * s, 11.5 * s, 11.5 * s, fg, 0.5 * s)
    elif kind == "record":
        c.circle(8 * s, 8 * s, 4 * s, RECORD if state != "on" else GLYPH_ON)
    elif kind == "loop":
        c.ring(8 * s, 8 * s, 5 * s, 1.6 * s, fg)
        c.polygon(at((10.5, 1.5), (14, 3.5), (10.5, 5.5)), fg)
    elif kind == "follow":
        c.line(3 * s, 8 * s, 11 * s, 8 * s, 1.6 * s, fg)
        c.polygon(at((10, 4.5), (14, 8), (10, 11.5)), fg)
        c.line(2.5 * s, 3 * s, 2.5 * s, 13 * s, 1.2 * s, fg)
    elif kind == "keyoff":
        c.ring(5.5 * s, 8 * s, 3 * s, 1.4 * s, fg)
        c.line(8.5 * s, 8 * s, 14 * s, 8 * s, 1.4 * s, fg)
        c.line(12.5 * s, 8 * s, 12.5 * s, 11 * s, 1.4 * s, fg)
    elif kind == "apiplay":
        c.polygon(at((3.5, 3.5), (10, 8), (3.5, 12.5)), fg)
        for y in (4, 8, 12):
            c.circle(13 * s, y * s, 1.1 * s, fg)
    elif kind == "mute":
        c.polygon(at((2.5, 6), (5, 6), (8.5, 3), (8.5, 13), (5, 10), (2.5, 10)), fg)
        c.line(10.5 * s, 6 * s, 14 * s, 10 * s, 1.3 * s, fg)
        c.line(14 * s, 6 * s, 10.5 * s, 10 * s, 1.3 * s, fg)
    elif kind == "solo":
        c.ring(8 * s, 9 * s, 4.5 * s, 1.3 * s, fg)
        c.rect(2.5 * s, 8.5 * s, 5 * s, 13 * s, fg, 1 * s)
        c.rect(11 * s, 8.5 * s, 13.5 * s, 13 * s, fg, 1 * s)
    elif kind == "monitor":
        c.fill(lambda x, y: ((x - 8 * s) / (6 * s)) ** 2 + ((y - 8 * s) / (3.5 * s)) ** 2 <= 1, fg)
        c.circle(8 * s, 8 * s, 2 * s, HIGHLIGHT if state == "on" else (60, 60, 60, 255))
    elif kind == "stream":
        for i, h in enumerate([2, 4, 5.5, 3.5, 2]):
            x = (3.5 + i * 2.2) * s
            c.line(x, 8 * s - h * s, x, 8 * s + h * s, 1.2 * s, fg)
    elif kind == "reveal":
        c.polygon(at((4, 6), (12, 6), (8, 11)), fg)
    elif kind == "flip":
        c.polygon(at((3, 6), (7, 2.5), (7, 9.5)), fg)
        c.polygon(at((13, 10), (9, 6.5), (9, 13.5)), fg)
    elif kind == "lock":
        c.rect(4 * s, 7.5 * s, 12 * s, 13.5 * s, fg, 1 * s)
        c.ring(8 * s, 7 * s, 3.2 * s, 1.3 * s, fg)
    elif kind == "randomize":
        c.rect(3 * s, 3 * s, 13 * s, 13 * s, fg, 2 * s)
        for x, y in ((5.5, 5.5), (8, 8), (10.5, 10.5), (10.5, 5.5), (5.5, 10.5)):
            c.circle(x * s, y * s, 1.1 * s, (60, 60, 60, 255))
    elif kind == "popup":
        c.ring(8 * s, 8 * s, 5.5 * s, 1.2 * s, fg)
        c.polygon(at((5.5, 7), (10.5, 7), (8, 10)), fg)
    elif kind == "plus":
        c.line(8 * s, 3.5 * s, 8 * s, 12.5 * s, 2 * s, fg)
        c.line(3.5 * s, 8 * s, 12.5 * s, 8 * s, 2 * s, fg)
    return c


def tile(color, inner):
    """A 16-pixel browser icon: a rounded tile in the kind's colour with a white mark."""
    c = Canvas(16)
    c.rect(1.5, 1.5, 14.5, 14.5, color, 3)
    white = (255, 255, 255, 255)
    if inner == "event":
        c.polygon([(9, 3), (5, 9), (8, 9), (7, 13), (11, 7), (8, 7)], white)
    elif inner == "table":
        for x in (4, 8, 12):
            c.line(x, 4, x, 12, 1, white)
        for y in (4, 8, 12):
            c.line(4, y, 12, y, 1, white)
    elif inner == "bank":
        for y in (4.5, 7.5, 10.5):
            c.rect(4, y, 12, y + 2, white, 0.5)
    elif inner == "session":
        c.line(3.5, 11, 6.5, 7, 1.2, white)
        c.line(6.5, 7, 9, 9.5, 1.2, white)
        c.line(9, 9.5, 12.5, 4.5, 1.2, white)
    elif inner == "project":
        c.rect(4, 5, 12, 12, white, 1)
        c.rect(5.5, 3.5, 10.5, 5.5, white, 0.5)
    elif inner == "tag":
        c.polygon([(4, 5), (9.5, 5), (12.5, 8), (9.5, 11), (4, 11)], white)
        c.circle(6, 8, 0.9, color)
    elif inner == "bus":
        for x, h in ((5, 6), (8, 4), (11, 7)):
            c.line(x, 12, x, 12 - h, 1.6, white)
    elif inner == "input":
        c.polygon([(4, 5), (10, 8), (4, 11)], white)
        c.line(11.5, 4, 11.5, 12, 1.4, white)
    elif inner == "return":
        c.ring(8, 8, 4, 1.3, white)
        c.polygon([(3, 6.5), (6, 6.5), (4.5, 9.5)], white)
    elif inner == "vca":
        c.polygon([(4, 4), (6, 4), (8, 10), (10, 4), (12, 4), (9, 12.5), (7, 12.5)], white)
    elif inner == "blend":
        c.circle(6.5, 8, 3.5, (255, 255, 255, 170))
        c.circle(9.5, 8, 3.5, (255, 255, 255, 170))
    elif inner == "override":
        c.circle(8, 8, 4, white)
    return c


def small_event():
    c = Canvas(12)
    c.rect(1, 1, 11, 11, (230, 150, 50, 255), 2.5)
    c.polygon([(6.5, 2.5), (3.5, 6.5), (6, 6.5), (5.2, 9.5), (8.5, 5.5), (6, 5.5)], (255, 255, 255, 255))
    return c


def linked_page():
    c = page(WAVE)
    c.ring(11.5, 12, 2.5, 1, (60, 60, 60, 255))
    c.ring(13.5, 12, 2.5, 1, (60, 60, 60, 255))
    return c


def tab_plus(inverse):
    c = Canvas(16)
    mark = (40, 40, 40, 255) if inverse else (236, 236, 236, 255)
    c.line(8, 3, 8, 13, 2, mark)
    c.line(3, 8, 13, 8, 2, mark)
    return c


# Each button of the style table: folder, file name stem, glyph, and the variants it has.
BUTTONS = [
    ("AudioBin", "PlayButton", "play", ("", "On")),
    ("ControlSurfaces", "MonitorButton", "monitor", ("",)),
    ("ControlSurfaces", "MuteButton", "mute", ("",)),
    ("ControlSurfaces", "SoloButton", "solo", ("",)),
    ("Deck", "SpatialiserPopupButton", "popup", ("", "On")),
    ("EventEditor", "LockButton", "lock", ("", "On")),
    ("EventEditor", "RandomizeButton", "randomize", ("", "On")),
    ("EventEditor", "SoundLoopButton", "loop", ("", "On", "Disabled")),
    ("EventEditor/TrackHead", "AutomationRevealButton", "reveal", ("", "On")),
    ("EventEditor/TrackHead", "MonitorButton", "monitor", ("", "On", "Disabled")),
    ("EventEditor/TrackHead", "MuteButton", "mute", ("", "On")),
    ("EventEditor/TrackHead", "SoloButton", "solo", ("", "On")),
    ("EventEditor/TrackHead", "StreamButton", "stream", ("", "On")),
    ("EventEditor/TransportBar", "ApiPlaybackButton", "apiplay", ("", "On")),
    ("EventEditor/TransportBar", "FollowButton", "follow", ("", "On")),
    ("EventEditor/TransportBar", "KeyOffButton", "keyoff", ("", "On")),
    ("EventEditor/TransportBar", "LoopButton", "loop", ("", "On")),
    ("EventEditor/TransportBar", "PlayButton", "play", ("", "On")),
    ("EventEditor/TransportBar", "RecordButton", "record", ("", "On")),
    ("EventEditor/TransportBar", "StopButton", "stop", ("", "On")),
    ("Mixer", "FlipButton", "flip", ("", "On", "Disabled")),
    ("Mixer", "MonitorButton", "monitor", ("", "On", "Disabled")),
    ("Mixer", "MuteButton", "mute", ("", "On")),
    ("Mixer", "SoloButton", "solo", ("", "On")),
    ("Mixer", "SnapshotRevealButton", "reveal", ("", "On")),
    ("Snapshots", "SnapshotRevealButton", "reveal", ("", "On")),
]


def style_images():
    """Every picture of the style table and of the editor tabs, as (folder, file name, canvas)."""
    images = []
    states = {"": "off", "On": "on", "Disabled": "disabled"}
    for folder_name, stem, kind, variants in BUTTONS:
        for variant in variants:
            images.append((folder_name, stem + variant + ".png", glyph(kind, 16, states[variant])))
    images.append(("MultiTrack", "RevealDownSmallButtonOff.png", glyph("reveal", 12, "off")))
    images.append(("MultiTrack", "RevealDownSmallButtonOn.png", glyph("reveal", 12, "on")))
    images.append(("Mixer", "TabPlusIcon.png", tab_plus(False)))
    images.append(("Mixer", "TabPlusIconInverse.png", tab_plus(True)))
    event_color = (230, 150, 50, 255)
    for folder_name, name, color, inner in [
        ("WorkspaceBrowser", "EventIcon.png", event_color, "event"),
        ("WorkspaceBrowser", "AudioTableIcon.png", (110, 150, 90, 255), "table"),
        ("WorkspaceBrowser", "BankIcon.png", (150, 110, 200, 255), "bank"),
        ("WorkspaceBrowser", "ProfilerSessionIcon.png", (200, 80, 80, 255), "session"),
        ("WorkspaceBrowser", "ProjectIcon.png", (110, 110, 110, 255), "project"),
        ("WorkspaceBrowser", "WorkspaceIcon.png", (90, 90, 90, 255), "project"),
        ("WorkspaceBrowser", "TagIcon.png", (60, 170, 160, 255), "tag"),
        ("Mixer", "GroupBusIcon.png", BUS, "bus"),
        ("Mixer", "InputBusIcon.png", BUS, "input"),
        ("Mixer", "ReturnBusIcon.png", BUS, "return"),
        ("Mixer", "VCAIcon.png", (70, 180, 120, 255), "vca"),
        ("Snapshots", "BlendingSnapshotIcon.png", (200, 120, 60, 255), "blend"),
        ("Snapshots", "OverridingSnapshotIcon.png", (200, 120, 60, 255), "override"),
    ]:
        images.append((folder_name, name, tile(color, inner)))
    images.append(("WorkspaceBrowser", "EventIconSmall.png", small_event()))
    images.append(("WorkspaceBrowser", "LinkedAudioFileIcon.png", linked_page()))
    return images


def write_style_qrc(images):
    """The resource file that lists the style table's pictures, grouped by folder."""
    folders = {}
    for folder_name, name, _ in images:
        folders.setdefault(folder_name, []).append(name)
    lines = ["<!DOCTYPE RCC><RCC version=\"1.0\">"]
    for folder_name in sorted(folders):
        lines.append("<qresource prefix=\"/%s\">" % folder_name)
        for name in sorted(folders[folder_name]):
            lines.append("    <file alias=\"%s\">%s/%s</file>" % (name, folder_name, name))
        lines.append("</qresource>")
    lines.append("</RCC>")
    with open(os.path.join(HERE, "AppStyleIcons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")

if __name__ == "__main__":
    save("WorkspaceBrowser", "FolderIcon.png", folder(False))
    save("WorkspaceBrowser", "FolderIconClosed.png", folder(False))
    save("WorkspaceBrowser", "FolderOpenIcon.png", folder(True))
    save("WorkspaceBrowser", "AudioFileIcon.png", page(WAVE))
    save("WorkspaceBrowser", "MissingAudioFileIcon.png", missing())
    style = style_images()
    for folder_name, name, canvas in style:
        os.makedirs(os.path.join(HERE, folder_name), exist_ok=True)
        save(folder_name, name, canvas)
    write_style_qrc(style)
    save("SourceControl", "OutOfSyncStatusIcon.png", status(OUT_OF_SYNC, "down"))
    save("SourceControl", "CheckedOutAndOutOfSyncStatusIcon.png", status(CHECKED_OUT, "down"))
    save("SourceControl", "CheckedOutStatusIcon.png", status(CHECKED_OUT, "check"))
    save("SourceControl", "CheckedOutAndOthersLockedStatusIcon.png", status(CHECKED_OUT, "check", OTHER_LOCK))
    save("SourceControl", "CheckedOutAndOthersDeleteStatusIcon.png", status(CHECKED_OUT, "check", OTHER_DELETE))
    save("SourceControl", "CheckedOutAndOthersCheckedOutStatusIcon.png", status(CHECKED_OUT, "check", OTHER_EDIT))
    save("SourceControl", "AddedStatusIcon.png", status(ADDED, "plus"))
    save("SourceControl", "LockedStatusIcon.png", status(LOCKED, "lock"))
    save("SourceControl", "OthersLockedStatusIcon.png", status(OTHER, None, OTHER_LOCK))
    save("SourceControl", "OthersDeleteStatusIcon.png", status(OTHER, None, OTHER_DELETE))
    save("SourceControl", "OthersCheckedOutStatusIcon.png", status(OTHER, None, OTHER_EDIT))
    # The pictures of the graphics controls.
    import icons_controls
    icons_controls.run()
    # The pictures of the deck.
    import icons_deck
    icons_deck.run()
    # The solo, mute and equaliser power buttons of the mixer strips.
    import icons_mixerstrip
    icons_mixerstrip.run()
    # The menu icons.
    import icons_menu
    icons_menu.run()
    # The pictures of the event properties pane.
    import icons_panels
    icons_panels.run()
    # The editor type switch of the transport bar.
    import icons_transport
    icons_transport.run()
    # The search box and the footer buttons of the browser panes.
    import icons_browser
    icons_browser.run()
    # The images of the multitrack event editor.
    import icons_eventeditor
    icons_eventeditor.run()
    # The depot browser: the spinner of its tab while a listing runs (it turns in code) and the
    # folder rows' size.
    import math
    os.makedirs(os.path.join(HERE, "Common"), exist_ok=True)
    spinner = Canvas(16)
    for step in range(8):
        angle = math.radians(step * 45.0)
        alpha = 60 + step * 27
        spinner.circle(8 + 5.2 * math.cos(angle), 8 + 5.2 * math.sin(angle), 1.0 + step * 0.12,
                       (90, 150, 220, alpha))
    save("Common", "spin-solid.png", spinner)
    # The images of the event editor's logic tracks.
    import icons_eventeditor_markers
    icons_eventeditor_markers.run()
    # The placeholders, fader dividers and plug-in logo plates of the effects deck.
    import icons_effectsdeck
    icons_effectsdeck.run()
