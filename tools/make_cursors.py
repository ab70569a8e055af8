#!/usr/bin/env python3
"""Makes the mouse cursors: one 32 x 32 picture per cursor kind, its
material, and nothing else (the kinds are listed in GameParams.xml).

    tools/make_cursors.py [output folder, default Data/Gui/Cursors]

Every cursor points with its top-left pixel, where the GUI puts the cursor
element: an arrow there, and for the kinds other than "default" a badge in
the lower right that says what a click will do. 32-bit uncompressed TGA.
"""
import os
import struct
import sys

SIZE = 32
OUTLINE = (20, 20, 20, 255)
FILL = (235, 228, 205, 255)

# Kind, badge colour (r, g, b) and badge shape.
KINDS = [
    ("default", None, None),
    ("move", (80, 170, 80), "arrows"),
    ("attack", (200, 50, 40), "cross"),
    ("attack_game", (230, 120, 30), "cross"),
    ("skill", (70, 110, 210), "star"),
    ("hand", (200, 170, 60), "square"),
    ("go_to_house", (140, 90, 50), "house"),
    ("rotate", (90, 170, 190), "ring"),
    ("patrol", (160, 80, 170), "arrows"),
]


def in_arrow(x, y):
    # A left-leaning arrow head 18 pixels tall, with a short tail.
    if y < 18 and x <= y * 0.6:
        return True
    return 12 <= y < 22 and 3 + (y - 12) * 0.35 <= x <= 6 + (y - 12) * 0.35


def badge(shape, x, y):
    cx, cy = x - 23, y - 23
    if abs(cx) > 8 or abs(cy) > 8:
        return False
    if shape == "cross":
        return abs(cx - cy) <= 1 or abs(cx + cy) <= 1
    if shape == "arrows":
        return (abs(cx) <= 1 or abs(cy) <= 1) or (abs(cx) + abs(cy) >= 7 and abs(cx) + abs(cy) <= 8)
    if shape == "star":
        return abs(cx) + abs(cy) <= 6 or (abs(cx) <= 1 and abs(cy) <= 8) or (abs(cy) <= 1 and abs(cx) <= 8)
    if shape == "square":
        return abs(cx) <= 6 and abs(cy) <= 6
    if shape == "house":
        return (cy >= 0 and abs(cx) <= 6 and cy <= 7) or (cy < 0 and abs(cx) <= 7 + cy)
    if shape == "ring":
        d = cx * cx + cy * cy
        return 25 <= d <= 56
    return False


def pixel(kind, x, y):
    name, colour, shape = kind
    if in_arrow(x, y):
        # A dark rim around the pale arrow so it shows on any ground.
        rim = not (in_arrow(x - 1, y) and in_arrow(x + 1, y) and in_arrow(x, y - 1) and in_arrow(x, y + 1))
        return OUTLINE if rim else FILL
    if colour is not None and badge(shape, x, y):
        r, g, b = colour
        return (r, g, b, 255)
    return (0, 0, 0, 0)


def write_tga(path, rows):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 0x28)
    with open(path, "wb") as out:
        out.write(header)
        for row in rows:
            for r, g, b, a in row:
                out.write(bytes((b, g, r, a)))


MATERIAL = """material Cursor_{name}
{{
    technique
    {{
        pass
        {{
            scene_blend alpha_blend
            texture_unit
            {{
                texture cursor_{name}.tga
                tex_address_mode clamp
                colour_op replace
            }}
        }}
    }}
}}
"""


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Data", "Gui", "Cursors")
    os.makedirs(folder, exist_ok=True)
    materials = ["// The mouse cursors' materials, one per kind (tools/make_cursors.py).\n"]
    for kind in KINDS:
        rows = [[pixel(kind, x, y) for x in range(SIZE)] for y in range(SIZE)]
        write_tga(os.path.join(folder, "cursor_%s.tga" % kind[0]), rows)
        materials.append(MATERIAL.format(name=kind[0]))
    with open(os.path.join(folder, "cursors.mat"), "w") as out:
        out.write("\n".join(materials))


if __name__ == "__main__":
    main()
