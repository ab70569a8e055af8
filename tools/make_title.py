#!/usr/bin/env python3
"""Makes Data/Textures/title.dds, the picture shown while the game loads.

512 x 384 pixels, uncompressed R5G6B5 (the loader's plain DDS form), drawn
from gradients and block letters: the name of the game over a dusk sky and a
line of trenches. Run from the repository root: python3 tools/make_title.py
"""
import os
import struct
import sys

WIDTH, HEIGHT = 512, 384

# 5 x 7 block letters.
LETTERS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
}


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def picture():
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    horizon = int(HEIGHT * 0.68)
    for y in range(HEIGHT):
        if y < horizon:
            colour = lerp((34, 40, 58), (168, 120, 72), y / horizon)
        else:
            colour = lerp((74, 66, 44), (40, 34, 24), (y - horizon) / (HEIGHT - horizon))
        pixels[y] = [colour] * WIDTH
    # A zigzag line of trenches along the horizon.
    for x in range(WIDTH):
        depth = 6 + (x // 16) % 2 * 4
        for y in range(horizon + 10, horizon + 10 + depth):
            pixels[y][x] = (28, 24, 18)
    # Barbed-wire posts.
    for x in range(20, WIDTH, 48):
        for y in range(horizon - 14, horizon + 4):
            for dx in range(2):
                pixels[y][x + dx] = (24, 20, 16)
    # The name, scaled up and centred in the upper third.
    word, scale, gap = "KELMO", 12, 2
    word_width = len(word) * (5 + gap) * scale - gap * scale
    left, top = (WIDTH - word_width) // 2, 70
    for i, letter in enumerate(word):
        for row, line in enumerate(LETTERS[letter]):
            for col, cell in enumerate(line):
                if cell != "X":
                    continue
                x0 = left + (i * (5 + gap) + col) * scale
                y0 = top + row * scale
                for y in range(y0, y0 + scale):
                    for x in range(x0, x0 + scale):
                        shade = 0.85 + 0.15 * ((y - top) / (7 * scale))
                        pixels[y][x] = lerp((0, 0, 0), (226, 208, 160), shade)
    return pixels


def dds(pixels):
    """The rows of (r, g, b) pixels as an uncompressed R5G6B5 DDS file."""
    height, width = len(pixels), len(pixels[0])
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8  # caps, height, width, pixel format, pitch
    header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, flags, height, width, width * 2, 0, 1)
    pixel_format = struct.pack("<IIIIIIII", 32, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0)
    caps = struct.pack("<IIII4x", 0x1000, 0, 0, 0)
    body = bytearray()
    for row in pixels:
        for r, g, b in row:
            body += struct.pack("<H", ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
    return header + pixel_format + caps + bytes(body)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "Data", "Textures", "title.dds")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(dds(picture()))
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
