#!/usr/bin/env python3
"""Makes the tactical terrain's content.

    tools/make_landscape_content.py [Data folder, default Data]

LandTextures/LandTexSet.xml: the texture set: an atlas of 1024 x 1024 with
    tiles of 256 x 256 and 9 mip levels, four tiles (grass, earth, mud, sand).
LandTextures/Tiles/*.dds: the tiles, tileable value noise in the ground's
    colours, 32-bit DDS with their full mip chains.
LandTextures/Brushes.xml and Brushes/*.tga: the editor's brushes, grey
    masks (white paints fully) of soft discs and a hard square.
LandTextures/WaterRefl.xml and Reflections/*.dds: the water's reflection
    cube maps, a clear and an overcast sky.
LandTextures/w_gray.dds: the water's ripple texture, grey noise.
LandTextures/fresnel_water_linear_wat.bmp: the Fresnel ramp, reflectance by
    the cosine of the view angle (1 at grazing, 0.02 looking straight down).
LandTextures/white.tga: the tile that stands in for a missing tile texture.
Misc/SkyDome/SkyDome.bin and SkyDome.tga: the sky dome (the model file
    "Data\\Misc\\SkyDome\\SkyDome.obj"; the mesh container reads its binary
    mesh) and its texture, a gradient from the haze at the horizon to the
    blue above.

The output is the same bytes on every run.
"""
import math
import os
import struct
import sys

from mesh_file import mesh_file

TILE = 256
ATLAS = 1024
ATLAS_MIPS = 9

# name, file, base colour, dark colour, light colour, noise scale, seed
TILES = [
    ("Grass", "grass.dds", (86, 122, 52), (58, 92, 36), (122, 150, 70), 16, 1),
    ("Earth", "earth.dds", (118, 92, 62), (88, 66, 44), (146, 118, 84), 32, 2),
    ("Mud", "mud.dds", (84, 70, 52), (60, 50, 38), (104, 90, 70), 8, 3),
    ("Sand", "sand.dds", (196, 178, 130), (170, 150, 104), (220, 204, 160), 64, 4),
]

# name, file, size, hardness (1 a hard square)
BRUSHES = [
    ("Soft round 8", "round8.tga", 8, 0.0),
    ("Soft round 16", "round16.tga", 16, 0.0),
    ("Hard round 12", "hard12.tga", 12, 0.8),
    ("Square 6", "square6.tga", 6, 1.0),
]

# name, file, horizon colour, zenith colour, ground colour
REFLECTIONS = [
    ("Clear sky", "refl_clear.dds", (196, 214, 230), (70, 120, 190), (70, 80, 70)),
    ("Overcast", "refl_overcast.dds", (180, 184, 188), (120, 126, 134), (60, 62, 60)),
]


def hash01(x, y, seed):
    """Hashed value in 0..1, the same on every machine."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def tileable_noise(size, cells, seed):
    """Value noise of `cells` lattice cells across, wrapping at the edges, smoothly interpolated."""
    lattice = [[hash01(i, j, seed) for i in range(cells)] for j in range(cells)]
    step = size / cells
    out = []
    for y in range(size):
        fy = y / step
        j0 = int(fy)
        ty = fy - j0
        ty = ty * ty * (3 - 2 * ty)
        row0 = lattice[j0 % cells]
        row1 = lattice[(j0 + 1) % cells]
        line = []
        for x in range(size):
            fx = x / step
            i0 = int(fx)
            tx = fx - i0
            tx = tx * tx * (3 - 2 * tx)
            i1 = (i0 + 1) % cells
            i0 %= cells
            top = row0[i0] + (row0[i1] - row0[i0]) * tx
            bottom = row1[i0] + (row1[i1] - row1[i0]) * tx
            line.append(top + (bottom - top) * ty)
        out.append(line)
    return out


def ground_pixels(base, dark, light, scale, seed):
    coarse = tileable_noise(TILE, max(2, TILE // scale // 4), seed)
    fine = tileable_noise(TILE, max(4, TILE // scale), seed + 10)
    grain = tileable_noise(TILE, 64, seed + 20)
    rows = []
    for y in range(TILE):
        row = []
        for x in range(TILE):
            n = 0.5 * coarse[y][x] + 0.35 * fine[y][x] + 0.15 * grain[y][x]
            if n < 0.5:
                t = n * 2
                colour = [d + (b - d) * t for d, b in zip(dark, base)]
            else:
                t = (n - 0.5) * 2
                colour = [b + (li - b) * t for b, li in zip(base, light)]
            row.append(tuple(max(0, min(255, int(c))) for c in colour) + (255,))
        rows.append(row)
    return rows


def halve(rows):
    """The next mip level: the mean of each 2 x 2 block."""
    size = len(rows) // 2
    out = []
    for y in range(size):
        r0, r1 = rows[2 * y], rows[2 * y + 1]
        line = []
        for x in range(size):
            quad = (r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1])
            line.append(tuple((sum(p[k] for p in quad) + 2) // 4 for k in range(4)))
        out.append(line)
    return out


def dds_header(width, height, levels, cube):
    """The header our DDS reader takes: 32-bit A8R8G8B8."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8 | (0x20000 if levels > 1 else 0)
    out = b"DDS " + struct.pack("<7I", 124, flags, height, width, width * 4, 0, levels)
    out += b"\0" * 44
    out += struct.pack("<8I", 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    caps = 0x1000 | (0x8 if levels > 1 or cube else 0) | (0x400000 if levels > 1 else 0)
    out += struct.pack("<5I", caps, 0xFE00 if cube else 0, 0, 0, 0)
    return out


def level_bytes(rows):
    """Rows of (r, g, b, a) as BGRA bytes."""
    return b"".join(bytes((p[2], p[1], p[0], p[3])) for row in rows for p in row)


def write_dds(path, levels, cube_faces=None):
    if cube_faces is not None:
        size = len(cube_faces[0])
        data = dds_header(size, size, 1, True) + b"".join(level_bytes(face) for face in cube_faces)
    else:
        data = dds_header(len(levels[0][0]), len(levels[0]), len(levels), False)
        data += b"".join(level_bytes(level) for level in levels)
    with open(path, "wb") as out:
        out.write(data)


def mip_chain(rows):
    chain = [rows]
    while len(chain[-1]) > 1:
        chain.append(halve(chain[-1]))
    return chain


def write_tga(path, rows, bits=32):
    """Uncompressed true colour, stored bottom-up (the reader's order)."""
    height, width = len(rows), len(rows[0])
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, bits, 8 if bits == 32 else 0)
    with open(path, "wb") as out:
        out.write(header)
        for row in reversed(rows):
            for r, g, b, a in row:
                out.write(bytes((b, g, r, a) if bits == 32 else (b, g, r)))


def write_bmp(path, pixels):
    """A 24-bit bottom-up BMP of one row."""
    width = len(pixels)
    stride = (width * 3 + 3) & ~3
    size = 54 + stride
    out = b"BM" + struct.pack("<IHHI", size, 0, 0, 54)
    out += struct.pack("<IiiHHIIiiII", 40, width, 1, 1, 24, 0, stride, 2835, 2835, 0, 0)
    row = b"".join(bytes((b, g, r)) for r, g, b in pixels)
    out += row + b"\0" * (stride - len(row))
    with open(path, "wb") as f:
        f.write(out)


def texture_set_text():
    lines = [
        '<?xml version="1.0" standalone="yes" ?>',
        "<!-- The tactical terrain's texture set; made by tools/make_landscape_content.py. -->",
        "<TextureSet>",
        '    <SetName value="LandTexSet" />',
        '    <SetWidth value="%d" />' % ATLAS,
        '    <SetHeight value="%d" />' % ATLAS,
        '    <TileWidth value="%d" />' % TILE,
        '    <TileHeight value="%d" />' % TILE,
        '    <MipMapCount value="%d" />' % ATLAS_MIPS,
    ]
    for name, file_name, base, *_ in TILES:
        lines += [
            "    <TextureTile>",
            '        <TileName value="%s" />' % name,
            '        <Texture value="Data\\LandTextures\\Tiles\\%s" />' % file_name,
            '        <TileColor r="%d" g="%d" b="%d" a="255" />' % base,
            "    </TextureTile>",
        ]
    lines += ["</TextureSet>", ""]
    return "\n".join(lines)


def brushes_text():
    lines = [
        '<?xml version="1.0" standalone="yes" ?>',
        "<!-- The map editor's brushes; made by tools/make_landscape_content.py. -->",
        "<Brushes>",
    ]
    for name, file_name, *_ in BRUSHES:
        lines += [
            "    <Brush>",
            '        <Name value="%s" />' % name,
            '        <Tga value="Data\\LandTextures\\Brushes\\%s" />' % file_name,
            "    </Brush>",
        ]
    lines += ["</Brushes>", ""]
    return "\n".join(lines)


def reflections_text():
    lines = [
        '<?xml version="1.0" standalone="yes" ?>',
        "<!-- The water's reflections; made by tools/make_landscape_content.py. -->",
        "<WaterRefl>",
    ]
    for name, file_name, *_ in REFLECTIONS:
        lines += [
            "    <Refl>",
            '        <Name value="%s" />' % name,
            '        <Cubemap value="%s" />' % file_name,
            "    </Refl>",
        ]
    lines += ["</WaterRefl>", ""]
    return "\n".join(lines)


def brush_mask(size, hardness):
    rows = []
    centre = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            if hardness >= 1.0:
                v = 255 if 0 < x < size - 1 and 0 < y < size - 1 else 0
            else:
                d = math.hypot(x - centre, y - centre) / (size / 2)
                edge = max(0.0, min(1.0, (1.0 - d) / max(0.05, 1.0 - hardness)))
                v = int(255 * edge)
            row.append((v, v, v, 255))
        rows.append(row)
    return rows


def cube_faces(horizon, zenith, ground, size=32):
    """Six faces (+x, -x, +y, -y, +z, -z) coloured by the direction's height."""

    def colour(dx, dy, dz):
        h = dy / math.sqrt(dx * dx + dy * dy + dz * dz)
        if h >= 0:
            t = h ** 0.6
            return tuple(int(a + (b - a) * t) for a, b in zip(horizon, zenith)) + (255,)
        t = min(1.0, -h * 4)
        return tuple(int(a + (b - a) * t) for a, b in zip(horizon, ground)) + (255,)

    faces = []
    for face in range(6):
        rows = []
        for y in range(size):
            row = []
            for x in range(size):
                u = (x + 0.5) / size * 2 - 1
                v = (y + 0.5) / size * 2 - 1
                direction = [(1, -v, -u), (-1, -v, u), (u, 1, v), (u, -1, -v), (u, -v, 1), (-u, -v, -1)][face]
                row.append(colour(*direction))
            rows.append(row)
        faces.append(rows)
    return faces


def sky_texture(size=64):
    """u around, v from the zenith (0) to the horizon (1)."""
    zenith, horizon = (62, 110, 186), (200, 218, 234)
    rows = []
    for y in range(size):
        t = (y / (size - 1)) ** 2.2
        colour = tuple(int(a + (b - a) * t) for a, b in zip(zenith, horizon)) + (255,)
        rows.append([colour] * size)
    return rows


def sky_dome_mesh(radius=4000.0, rings=12, segments=24):
    """A hemisphere with a skirt below the horizon, seen from inside, textured by height."""
    vertices = []
    for ring in range(rings + 2):
        # Rings from the zenith down to the horizon, then one skirt ring below it.
        elevation = math.pi / 2 * (1 - ring / rings) if ring <= rings else -0.3
        for s in range(segments + 1):
            azimuth = 2 * math.pi * s / segments
            x = radius * math.cos(elevation) * math.cos(azimuth)
            y = radius * math.sin(elevation) + 500.0
            z = radius * math.cos(elevation) * math.sin(azimuth)
            n = (-math.cos(elevation) * math.cos(azimuth), -math.sin(elevation), -math.cos(elevation) * math.sin(azimuth))
            v = min(1.0, ring / rings)
            vertices.append((x, y, z) + n + (0xFFFFFFFF, s / segments, v))
    indices = []
    for ring in range(rings + 1):
        for s in range(segments):
            a = ring * (segments + 1) + s
            b = a + segments + 1
            indices += [a, a + 1, b, a + 1, b + 1, b]
    return mesh_file("sky", "SkyDome.tga", vertices, indices)


def water_gray(size=64):
    noise = tileable_noise(size, 8, 77)
    fine = tileable_noise(size, 32, 78)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = int(96 + 80 * (0.6 * noise[y][x] + 0.4 * fine[y][x]))
            row.append((v, v, v, 255))
        rows.append(row)
    return rows


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Data")
    land = os.path.join(data, "LandTextures")
    for sub in ("Tiles", "Brushes", "Reflections"):
        os.makedirs(os.path.join(land, sub), exist_ok=True)
    sky = os.path.join(data, "Misc", "SkyDome")
    os.makedirs(sky, exist_ok=True)

    with open(os.path.join(land, "LandTexSet.xml"), "w", newline="\n") as out:
        out.write(texture_set_text())
    for _, file_name, base, dark, light, scale, seed in TILES:
        write_dds(os.path.join(land, "Tiles", file_name), mip_chain(ground_pixels(base, dark, light, scale, seed)))

    with open(os.path.join(land, "Brushes.xml"), "w", newline="\n") as out:
        out.write(brushes_text())
    for _, file_name, size, hardness in BRUSHES:
        write_tga(os.path.join(land, "Brushes", file_name), brush_mask(size, hardness), bits=24)

    with open(os.path.join(land, "WaterRefl.xml"), "w", newline="\n") as out:
        out.write(reflections_text())
    for _, file_name, horizon, zenith, ground in REFLECTIONS:
        write_dds(os.path.join(land, "Reflections", file_name), None, cube_faces(horizon, zenith, ground))
    write_dds(os.path.join(land, "w_gray.dds"), mip_chain(water_gray()))
    ramp = []
    for i in range(256):
        cosine = i / 255
        f = 0.02 + 0.98 * (1 - cosine) ** 5
        v = int(round(255 * f))
        ramp.append((v, v, v))
    write_bmp(os.path.join(land, "fresnel_water_linear_wat.bmp"), ramp)
    write_tga(os.path.join(land, "white.tga"), [[(255, 255, 255, 255)] * 8 for _ in range(8)])

    with open(os.path.join(sky, "SkyDome.bin"), "wb") as out:
        out.write(sky_dome_mesh())
    write_tga(os.path.join(sky, "SkyDome.tga"), sky_texture())


if __name__ == "__main__":
    main()
