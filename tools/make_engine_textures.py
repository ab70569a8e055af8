#!/usr/bin/env python3
"""Makes the textures the renderer itself names.

    tools/make_engine_textures.py [output folder, default Data/Textures]

fresnel_water_linear.bmp: the water's reflectance by the cosine of the view
  angle along u (0 grazing, 1 straight down), Schlick's curve for water
  (reflectance 0.02 head-on), 256 x 4, 24-bit.
Black.dds: opaque black, 4 x 4, 32-bit uncompressed DDS: the second
  texture of model parts that have none.
Texture_for_lines.bmp: the profile across a screen line along u, white in
  the middle fading towards the edges, 16 x 16, 24-bit.
"""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b) with y counted from the top."""
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def write_dds_argb(path, width, height, argb):
    """argb: one 0xAARRGGBB word for every pixel, or pixel(x, y) giving it (y from the top)."""
    caps, height_flag, width_flag, pitch_flag, format_flag = 0x1, 0x2, 0x4, 0x8, 0x1000
    pixel_format = struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32,
                               0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header = struct.pack("<IIIIIII", 124, caps | height_flag | width_flag | pitch_flag | format_flag,
                         height, width, width * 4, 0, 0)
    header += bytes(11 * 4) + pixel_format + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    with open(path, "wb") as out:
        if callable(argb):
            pixels = b"".join(struct.pack("<I", argb(x, y)) for y in range(height) for x in range(width))
        else:
            pixels = struct.pack("<I", argb) * (width * height)
        out.write(b"DDS " + header + pixels)


def fresnel(x, _y, width=256):
    cosine = x / (width - 1)
    value = 0.02 + 0.98 * (1.0 - cosine) ** 5
    grey = round(value * 255)
    return grey, grey, grey


def line_profile(x, _y, width=16):
    across = abs(2.0 * x / (width - 1) - 1.0)
    grey = round(255 * (1.0 - 0.6 * across * across))
    return grey, grey, grey


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Data", "Textures")
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "fresnel_water_linear.bmp"), 256, 4, fresnel)
    write_dds_argb(os.path.join(folder, "Black.dds"), 4, 4, 0xFF000000)
    write_bmp(os.path.join(folder, "Texture_for_lines.bmp"), 16, 16, line_profile)


if __name__ == "__main__":
    main()
