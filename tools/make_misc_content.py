#!/usr/bin/env python3
"""Makes the content of Data/Misc: the road kinds and their textures, and the
editor's selection indicator.

    tools/make_misc_content.py [output folder, default Data/Misc]

Splines/SplineObjects.xml: the catalogue of road kinds (an attribute tree).
Splines/*.tga: one texture per kind, u across the road, v along it: ruts and
    stones over a ground colour, the alpha falling off at both edges so the
    road blends into the terrain. 64 x 64, 32-bit uncompressed TGA.
Road.tga: the texture of a road made without a kind (a plain dirt track).
EditorSelection.bin: the mesh the editor draws at every selected object
    (the model file "Data\\Misc\\EditorSelection.obj"; the mesh container
    reads its binary mesh): a flat ring with an arrow at its front, both
    faces of every triangle, one untextured material.

The output is the same bytes on every run.
"""
import os
import math
import struct
import sys

from mesh_file import mesh_file

SIZE = 64

# name, id, texture, width, alpha radius, size of texture, texture tiles,
# tiles, ground colour, rut colour, stone share
ROAD_KINDS = [
    ("FieldPath", 0, "FieldPath.tga", 4.0, 2, 16, 1, 1, (120, 104, 74), (96, 82, 58), 0.00),
    ("DirtRoad", 1, "DirtRoad.tga", 8.0, 2, 32, 1, 1, (112, 92, 64), (84, 68, 46), 0.04),
    ("CobbledRoad", 2, "CobbledRoad.tga", 10.0, 3, 32, 2, 1, (118, 114, 108), (92, 90, 86), 0.35),
]


def noise(x, y, seed):
    """Hashed value noise in 0..1, the same on every machine."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def road_pixel(u, v, ground, rut, stones, seed):
    across = (u + 0.5) / SIZE
    # Two ruts at a third and two thirds of the width.
    rut_depth = max(0.0, 1.0 - min(abs(across - 1 / 3), abs(across - 2 / 3)) * 14)
    grain = noise(u, v, seed) * 0.25 - 0.125
    colour = [g + (r - g) * rut_depth for g, r in zip(ground, rut)]
    if stones > 0.2:
        # Cobbles: 8 x 8 setts in staggered rows, dark joints between them.
        shifted = u + (4 if (v // 8) % 2 else 0)
        if shifted % 8 == 0 or v % 8 == 0:
            colour = [c * 0.6 for c in colour]
        else:
            colour = [c * (0.9 + 0.25 * noise(shifted // 8, v // 8, seed + 5)) for c in colour]
    elif stones > 0 and noise(u // 4, v // 4, seed + 7) < stones and noise(u, v, seed + 3) > 0.3:
        colour = [c * 1.15 for c in colour]
    colour = [max(0, min(255, int(c * (1.0 + grain)))) for c in colour]
    # Full in the middle, falling off over the outer sixth on each side.
    edge = min(across, 1.0 - across) * 6.0
    alpha = max(0, min(255, int(255 * min(1.0, edge) * (0.85 + 0.15 * noise(u, v, seed + 11)))))
    return colour[2], colour[1], colour[0], alpha


def write_tga(path, pixels):
    # Top-left origin (descriptor bit 5) with 8 alpha bits.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 0x28)
    with open(path, "wb") as out:
        out.write(header)
        for row in pixels:
            for pixel in row:
                out.write(bytes(pixel))


def road_texture(path, ground, rut, stones, seed):
    write_tga(path, [[road_pixel(u, v, ground, rut, stones, seed) for u in range(SIZE)] for v in range(SIZE)])


def catalogue_text():
    lines = [
        '<?xml version="1.0" standalone="yes" ?>',
        "<!-- Road kinds of the map editor; made by tools/make_misc_content.py. -->",
        "<root>",
        '    <object name="SplineObjects">',
    ]
    for name, kind_id, texture, width, alpha, size, texture_tiles, tiles, *_ in ROAD_KINDS:
        lines += [
            '        <object name="%s">' % name,
            '            <integer name="ID" value="%d" />' % kind_id,
            '            <string name="Texture" value="Data\\Misc\\Splines\\%s" />' % texture,
            '            <float name="Width" value="%g" />' % width,
            '            <integer name="AplhaRadius" value="%d" />' % alpha,
            '            <integer name="SizeOfTexture" value="%d" />' % size,
            '            <integer name="NumOfTextureTiles" value="%d" />' % texture_tiles,
            '            <integer name="NumOfTiles" value="%d" />' % tiles,
            "        </object>",
        ]
    lines += ["    </object>", "</root>", ""]
    return "\n".join(lines)


def selection_triangles():
    """The ring and the arrow as triangles of (x, z) points on y = 0.05."""
    triangles = []
    inner, outer, segments = 2.2, 2.6, 32
    for k in range(segments):
        a0 = 2 * math.pi * k / segments
        a1 = 2 * math.pi * (k + 1) / segments
        p = [(r * math.sin(a), r * math.cos(a)) for a in (a0, a1) for r in (inner, outer)]
        triangles.append((p[0], p[1], p[3]))
        triangles.append((p[0], p[3], p[2]))
    # The arrow in front of the ring, along +z (the object's facing).
    triangles.append(((-0.5, 2.7), (0.0, 3.5), (0.5, 2.7)))
    return triangles


def selection_mesh():
    """The mesh file: one material, the vertices, the indices, the face materials."""
    vertices = []
    indices = []
    for triangle in selection_triangles():
        # Both faces: the scene culls one winding, the other stays.
        for order, normal_y in (((0, 1, 2), 1.0), ((0, 2, 1), -1.0)):
            for corner in order:
                x, z = triangle[corner]
                indices.append(len(vertices))
                vertices.append((x, 0.05, z, 0.0, normal_y, 0.0, 0xFF40E040, 0.0, 0.0))
    return mesh_file("selection", "", vertices, indices)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Data", "Misc")
    splines = os.path.join(folder, "Splines")
    os.makedirs(splines, exist_ok=True)
    for seed, kind in enumerate(ROAD_KINDS):
        texture, ground, rut, stones = kind[2], kind[8], kind[9], kind[10]
        road_texture(os.path.join(splines, texture), ground, rut, stones, seed + 1)
    road_texture(os.path.join(folder, "Road.tga"), (116, 98, 70), (90, 76, 54), 0.0, 99)
    with open(os.path.join(splines, "SplineObjects.xml"), "w", newline="\n") as out:
        out.write(catalogue_text())
    with open(os.path.join(folder, "EditorSelection.bin"), "wb") as out:
        out.write(selection_mesh())


if __name__ == "__main__":
    main()
