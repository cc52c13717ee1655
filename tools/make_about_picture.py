#!/usr/bin/env python3
"""Renders the About dialog's picture: a close-up of keyboard keys in blue tones, 83 x 120 pixels.

The keys are drawn procedurally (a tilted, perspective grid of key caps with letters and a shallow
depth of field), written as a PPM and turned into a baseline JFIF 1.01 JPEG with 4:2:0 sampling by
ImageMagick's `convert`. Beside the JPEG it writes the form's stored picture: a one-byte length,
the picture class name "TJPEGImage", the JPEG size as a 32-bit little-endian count, the JPEG data.

Usage: tools/make_about_picture.py [output directory]   (default: resources/about)
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 83, 120
SUPERSAMPLE = 4

# 5 x 7 letter shapes, one string per row, for the letters printed on the caps.
GLYPHS = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
}
ROWS = ["QWERTZ", "ASDFGA", "YXCVBY", "QWERTZ", "ASDFGS", "YXCVBX", "QWERTZ"]
ROW_STAGGER = [0.0, 0.3, 0.75, 0.0, 0.3, 0.75, 0.0]

BACKGROUND = (6, 14, 40)
SIDE_DARK = (18, 44, 104)
SIDE_LIGHT = (44, 92, 170)
TOP_DARK = (70, 128, 206)
TOP_LIGHT = (150, 196, 246)
INK = (14, 34, 88)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rounded_box_distance(x, y, x0, y0, x1, y1, radius):
    """Signed distance from (x, y) to a rounded box; negative inside."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def key_colour(u, v):
    """Colour of the keyboard plane at plane coordinates (u, v), one key pitch per unit."""
    row = math.floor(v)
    letters = ROWS[row % len(ROWS)]
    shifted = u + ROW_STAGGER[row % len(ROW_STAGGER)]
    column = math.floor(shifted)
    # fv runs from the far edge of the key (0) to the near one (1), as the picture's y does.
    fu, fv = shifted - column, 1.0 - (v - row)

    cap = rounded_box_distance(fu, fv, 0.06, 0.06, 0.94, 0.94, 0.12)
    if cap > 0:
        return mix(BACKGROUND, SIDE_DARK, 0.35 - cap * 4)
    top = rounded_box_distance(fu, fv, 0.17, 0.10, 0.83, 0.74, 0.10)
    if top > 0:
        # The sloping sides: lit from the upper left, darker towards the bottom.
        light = 0.75 - 0.6 * fv + 0.25 * (0.5 - fu)
        return mix(SIDE_DARK, SIDE_LIGHT, light)
    colour = mix(TOP_LIGHT, TOP_DARK, 0.25 + 0.9 * fv + 0.3 * fu)
    glyph = GLYPHS[letters[column % len(letters)]]
    gx = (fu - 0.30) / 0.26 * 5
    gy = (fv - 0.20) / 0.40 * 7
    if 0 <= gx < 5 and 0 <= gy < 7 and glyph[int(gy)][int(gx)] == "1":
        colour = mix(colour, INK, 0.85)
    return colour


def render_plane():
    """The sharp picture, supersampled, as rows of RGB float triples."""
    w, h = WIDTH * SUPERSAMPLE, HEIGHT * SUPERSAMPLE
    angle = math.radians(-18)
    cos_a, sin_a = math.cos(angle), math.sin(angle)
    image = []
    for py in range(h):
        sy = (py + 0.5) / h
        # A ground plane seen from above at a slant: the top of the picture lies farther away.
        depth = 1.0 / (sy + 0.55)
        row = []
        for px in range(w):
            sx = (px + 0.5) / w - 0.5
            pu = sx * depth * 2.6
            pv = depth * 3.4
            u = cos_a * pu - sin_a * pv + 0.4
            v = sin_a * pu + cos_a * pv
            colour = key_colour(u, v)
            # Fall-off of the light towards the far keys and the edges.
            shade = 1.0 - 0.35 * (1 - sy) ** 2 - 0.25 * (2 * sx) ** 2
            row.append(tuple(c * shade for c in colour))
        image.append(row)
    return image


def downsample(image):
    out = []
    n = SUPERSAMPLE * SUPERSAMPLE
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for dy in range(SUPERSAMPLE):
                src = image[y * SUPERSAMPLE + dy]
                for dx in range(SUPERSAMPLE):
                    p = src[x * SUPERSAMPLE + dx]
                    acc[0] += p[0]
                    acc[1] += p[1]
                    acc[2] += p[2]
            row.append(tuple(a / n for a in acc))
        out.append(row)
    return out


def box_blur(image, radius):
    if radius == 0:
        return image
    h, w = len(image), len(image[0])
    def blur_line(line):
        out = []
        for i in range(len(line)):
            lo, hi = max(0, i - radius), min(len(line), i + radius + 1)
            span = line[lo:hi]
            out.append(tuple(sum(p[c] for p in span) / len(span) for c in range(3)))
        return out
    rows = [blur_line(row) for row in image]
    columns = [blur_line([rows[y][x] for y in range(h)]) for x in range(w)]
    return [[columns[x][y] for x in range(w)] for y in range(h)]


def depth_of_field(image):
    """Keeps a band in the lower middle sharp and blurs towards the far (top) keys."""
    levels = [image, box_blur(image, 1), box_blur(image, 2)]
    out = []
    for y, row in enumerate(image):
        sy = (y + 0.5) / HEIGHT
        amount = min(2.0, max(0.0, (0.55 - sy) * 5.0, (sy - 0.9) * 8.0))
        low = int(amount)
        high = min(low + 1, 2)
        t = amount - low
        out.append([mix(levels[low][y][x], levels[high][y][x], t) for x in range(WIDTH)])
    return out


def write_ppm(path, image):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        for row in image:
            f.write(bytes(int(max(0, min(255, round(c)))) for p in row for c in p))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("resources", "about")
    os.makedirs(out_dir, exist_ok=True)
    image = depth_of_field(downsample(render_plane()))
    jpeg_path = os.path.join(out_dir, "Image1.jpg")
    with tempfile.TemporaryDirectory() as work:
        ppm_path = os.path.join(work, "Image1.ppm")
        write_ppm(ppm_path, image)
        # Baseline (not progressive), 4:2:0, no profile, comment or thumbnail; with no density in
        # the PPM the JFIF header carries the 1:1 pixel aspect ratio.
        subprocess.run(["convert", ppm_path, "-sampling-factor", "2x2,1x1,1x1", "-quality", "85",
                        "-interlace", "none", "-strip", "-define", "jpeg:optimize-coding=false",
                        jpeg_path], check=True)
    with open(jpeg_path, "rb") as f:
        jpeg = f.read()
    name = b"TJPEGImage"
    with open(os.path.join(out_dir, "Image1.bin"), "wb") as f:
        f.write(bytes([len(name)]) + name + struct.pack("<I", len(jpeg)) + jpeg)
    print("%s: %d bytes" % (jpeg_path, len(jpeg)))


if __name__ == "__main__":
    main()
