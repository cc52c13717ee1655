#!/usr/bin/env python3
"""Writes the program's error sound, resources/sound/error.wav.

A soft low beep of 1862 samples (about 84 ms at 22050 samples per second, 16-bit mono) that rises
in 4 ms and dies away to silence, so that it neither clicks nor sounds harsh. Around it the file
carries a copyright entry, a title and a small 29 x 24 icon (a speaker with a red cross), 5708 bytes
in all. Run it again to regenerate the same bytes: nothing in it is random.
"""

import math
import os
import struct
import sys

RATE = 22050
SAMPLES = 1862
COPYRIGHT = b"Copyright (c) Vetrink authors"
TITLE = b"Vetrink - zvuk pri chybe"
ICON_WIDTH, ICON_HEIGHT = 29, 24


def chunk(chunk_id, body):
    data = chunk_id + struct.pack("<I", len(body)) + body
    return data + (b"\0" if len(body) % 2 else b"")


def fixed_text(text, size):
    """Zero-terminated text in a field of `size` bytes."""
    assert len(text) < size
    return text + b"\0" * (size - len(text))


def samples():
    attack = int(0.004 * RATE)
    out = []
    for n in range(SAMPLES):
        t = n / RATE
        rise = 0.5 - 0.5 * math.cos(math.pi * min(n, attack) / attack)
        # Dies away exponentially and reaches exactly 0 at the last sample.
        rest = (SAMPLES - 1 - n) / (SAMPLES - 1)
        fall = math.exp(-3.0 * (1.0 - rest)) * math.sin(0.5 * math.pi * rest)
        tone = math.sin(2 * math.pi * 330 * t) + 0.25 * math.sin(2 * math.pi * 660 * t)
        out.append(int(round(0.35 * 32767 * rise * fall * tone / 1.25)))
    return struct.pack("<%dh" % SAMPLES, *out)


def icon():
    background, outline, body, red, light = 0, 1, 2, 3, 4
    palette = [(0xC0, 0xC0, 0xC0), (0, 0, 0), (0x60, 0x60, 0x60), (0xE0, 0x20, 0x20),
               (0xFF, 0xFF, 0xFF)]
    pixels = [[background] * ICON_WIDTH for _ in range(ICON_HEIGHT)]
    # The speaker: a box and a cone opening to the right (rows counted from the top).
    for y in range(9, 15):
        for x in range(2, 8):
            pixels[y][x] = outline if x in (2, 7) or y in (9, 14) else body
    for x in range(8, 14):
        spread = x - 8
        top, bottom = 9 - spread, 14 + spread
        for y in range(top, bottom + 1):
            pixels[y][x] = outline if y in (top, bottom) or x == 13 else light
    # The red cross, two pixels thick.
    for i in range(11):
        for dx in (0, 1):
            pixels[6 + i][16 + i + dx] = red
            pixels[6 + i][26 - i - dx] = red
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    table += b"\0" * (4 * 256 - len(table))
    stride = (ICON_WIDTH + 3) // 4 * 4
    rows = b"".join(bytes(row) + b"\0" * (stride - ICON_WIDTH) for row in reversed(pixels))
    header = struct.pack("<IiiHHIIiiII", 40, ICON_WIDTH, ICON_HEIGHT, 1, 8, 0, len(rows), 0, 0,
                         256, 0)
    return header + table + rows


def error_sound():
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    info = b"INFO" + chunk(b"ICOP", fixed_text(COPYRIGHT, 32))
    body = (b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", samples()) + chunk(b"LIST", info)
            + chunk(b"DISP", struct.pack("<I", 1) + fixed_text(TITLE, 31))
            + chunk(b"DISP", struct.pack("<I", 8) + icon()))
    image = b"RIFF" + struct.pack("<I", len(body)) + body
    assert len(image) == 5708, len(image)
    return image


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "sound",
                                                               "error.wav")
    with open(target, "wb") as f:
        f.write(error_sound())


if __name__ == "__main__":
    main()
