#!/usr/bin/env python3
"""Makes the interface textures the GUI toolkit's own materials name.

    tools/make_gui_textures.py [output folder, default Data/Gui]

lighting_glow.tga: the blinking highlight laid over an element (the material
"default_lighting_mat"): white whose alpha falls from the rim toward the
middle, 32 x 32, 32-bit uncompressed TGA.
"""
import os
import struct
import sys

SIZE = 32


def glow_alpha(x, y):
    # Distance to the nearest edge, 0 at the rim; strongest at the rim.
    edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
    return max(0, 200 - edge * 25)


def write_tga(path, pixels):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 0x28)
    with open(path, "wb") as out:
        out.write(header)
        for row in pixels:
            for b, g, r, a in row:
                out.write(bytes((b, g, r, a)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Data", "Gui")
    os.makedirs(folder, exist_ok=True)
    pixels = [[(255, 255, 255, glow_alpha(x, y)) for x in range(SIZE)] for y in range(SIZE)]
    write_tga(os.path.join(folder, "lighting_glow.tga"), pixels)


if __name__ == "__main__":
    main()
