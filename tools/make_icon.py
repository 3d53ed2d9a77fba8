#!/usr/bin/env python3
"""Draws the component's tray icon: one 32 x 32 image at 32 bits per pixel, written as an
.ico file (a register body with a lit display and a paper strip). Run it to remake
resources/orvane.ico; the output is the same bytes every time."""
import struct
import sys

SIZE = 32
TRANSPARENT = (0, 0, 0, 0)
BODY = (60, 64, 72, 255)
EDGE = (30, 32, 36, 255)
DISPLAY = (64, 200, 120, 255)
KEYS = (200, 204, 210, 255)
PAPER = (250, 250, 245, 255)


def colour_at(x, y):
    """The pixel at (x, y), y counted from the top."""
    if 10 <= x <= 17 and 2 <= y <= 9:
        return PAPER
    if 3 <= x <= 28 and 9 <= y <= 29:
        if x in (3, 28) or y in (9, 29):
            return EDGE
        if 6 <= x <= 25 and 12 <= y <= 16:
            return DISPLAY
        if 6 <= x <= 25 and 19 <= y <= 27 and (x - 6) % 5 < 3 and (y - 19) % 3 < 2:
            return KEYS
        return BODY
    return TRANSPARENT


def bitmap():
    """BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            r, g, b, a = colour_at(x, y)
            pixels += bytes((b, g, r, a))
            bits = (bits << 1) | (1 if a == 0 else 0)
        mask += bits.to_bytes(SIZE // 8, "big")
    return header + bytes(pixels) + bytes(mask)


def icon_file():
    image = bitmap()
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "resources/orvane.ico"
    with open(target, "wb") as out:
        out.write(icon_file())
