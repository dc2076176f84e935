#!/usr/bin/env python3
"""Draws the small icons of the browser rows and their source-control states.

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

if __name__ == "__main__":
    save("WorkspaceBrowser", "FolderIcon.png", folder(False))
    save("WorkspaceBrowser", "FolderIconClosed.png", folder(False))
    save("WorkspaceBrowser", "FolderOpenIcon.png", folder(True))
    save("WorkspaceBrowser", "AudioFileIcon.png", page(WAVE))
    save("WorkspaceBrowser", "MissingAudioFileIcon.png", missing())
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
