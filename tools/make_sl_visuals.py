#!/usr/bin/env python3
"""The strategic map's own drawing content beside the map itself: the person
figures, their nation flags and pins, the dots of paths and figure links, the
sky fog layers and the figure table.

    tools/make_sl_visuals.py [repository root to write into, default this one]

Writes

    Data/StrategicMap/Figures/sl_general.skn          a commander in greatcoat and cap, a skinned
                                                      mesh of one bone "Geom_Root"
    Data/StrategicMap/Figures/sl_general_stay.anim    standing (two frames at rest)
    Data/StrategicMap/Figures/sl_general_walk.anim    walking (eight frames, a bob and a sway)
    Data/StrategicMap/Figures/Chip_<Nation>.bin       the flag on a pole beside a commander, one per
                                                      nation of tools/campaign/nations.csv in its colour
    Data/StrategicMap/Figures/PersonRealPos.bin       the pin at a displaced figure's true position
    Data/StrategicMap/Figures/st_path_point.tga       the dots of a path and of figure links
    Data/StrategicMap/Figures/st_path_point_blue.tga  the dots of sea routes
    Data/StrategicMap/Figures/sl_clouds.dds           the sky fog's cloud texture and its mask
    Data/StrategicMap/Figures/sl_clouds_mask.dds
    Data/XmlFiles/Strateg/SkyFogParams.xml            two thin cloud layers over the map of Europe

Figures use the city figures' palette (tools/models/city_figures.py); flags carry their nation's
colour in the vertex colours over its white. Map units: a city's pick circle is 24 units, a
commander stands 18 tall (mesh scale "ai_slPersonFishScale" 1), his flag pole 27 (scale
"ai_slPersonFishChipScale" 1), the pin 6 (the game loads it at 0.25, squashed to half height).
Standard library only; the same bytes on every run.
"""
import csv
import math
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "models"))
sys.path.insert(0, HERE)
import city_figures  # noqa: E402
from mesh_file import mesh_file  # noqa: E402

FIGURES = os.path.join("Data", "StrategicMap", "Figures")
PALETTE = city_figures.PALETTE
BONE = "Geom_Root"
GENERAL = "sl_general"
SKINNED_VERSION = 10
ANIMATION_VERSION = 2
PIN_SCALE = 0.25                # the game loads "PersonRealPos.obj" at this mesh scale
MAP_WIDTH = 8192.0              # the map of Europe: x 0 .. 8192, z 0 .. -6144
MAP_DEPTH = 6144.0


class ColouredFigure(city_figures.Figure):
    """A figure whose polygons may carry a colour of their own in the vertex colours, drawn over the
    palette's white."""

    def coloured(self, points, argb, inside):
        first = len(self.vertices)
        self.polygon(points, "white", inside)
        for i in range(first, len(self.vertices)):
            v = self.vertices[i]
            self.vertices[i] = v[:6] + (argb,) + v[7:]

    def coloured_box(self, centre, size, argb):
        x, y, z = centre
        hx, hz, h = size[0] / 2, size[2] / 2, size[1]
        c = [(x - hx, y, z - hz), (x + hx, y, z - hz), (x + hx, y, z + hz), (x - hx, y, z + hz)]
        top = [(p[0], y + h, p[2]) for p in c]
        inside = (x, y + h / 2, z)
        self.coloured(top, argb, inside)
        self.coloured(list(reversed(c)), argb, inside)
        for i in range(4):
            j = (i + 1) % 4
            self.coloured([c[i], c[j], top[j], top[i]], argb, inside)


def general_figure():
    """The commander, facing -z: boots, greatcoat with its skirt, arms, head, peaked cap."""
    f = city_figures.Figure()
    f.box((-1.4, 0.0, 0.0), (2.0, 5.0, 2.2), "iron")           # boots and legs
    f.box((1.4, 0.0, 0.0), (2.0, 5.0, 2.2), "iron")
    f.box((0.0, 3.5, 0.0), (5.6, 4.0, 3.4), "earth")           # the coat's skirt
    f.box((0.0, 7.5, 0.0), (5.0, 5.5, 3.0), "earth")           # the coat
    f.box((-3.3, 8.0, 0.0), (1.5, 4.8, 1.6), "earth")          # arms
    f.box((3.3, 8.0, 0.0), (1.5, 4.8, 1.6), "earth")
    f.box((0.0, 11.0, -1.55), (4.6, 1.0, 0.1), "gilt")         # the belt's buckle and shoulder boards
    f.box((0.0, 13.0, 0.0), (1.6, 0.8, 1.6), "sand")           # neck
    f.box((0.0, 13.8, 0.0), (2.6, 2.6, 2.6), "sand")           # head
    f.box((0.0, 16.2, 0.0), (3.2, 1.2, 3.2), "slate")          # cap
    f.box((0.0, 16.2, -1.9), (2.6, 0.3, 1.0), "iron")          # its peak
    f.box((0.0, 16.8, -1.62), (3.2, 0.5, 0.1), "red")          # cap band
    return f


def skinned_bytes(figure):
    """The skinned mesh file: one material of the palette, the one bone at rest, every vertex wholly
    on it."""
    out = bytearray(struct.pack("<BB", SKINNED_VERSION, 1))
    out += b"Commander\n" + PALETTE.encode() + b"\n\n" + b"10" + struct.pack("<6f", 0, 0, 0, 0, 0, 0)
    out += b"0" + struct.pack("<i", -1)
    out += struct.pack("<I", 1)
    out += BONE.encode() + b"\n" + struct.pack("<i", 0)
    out += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    out += struct.pack("<I", len(figure.vertices))
    for v in figure.vertices:
        out += struct.pack("<8f", v[0], v[1], v[2], v[3], v[4], v[5], v[7], v[8])
        out += struct.pack("<4f", 1, 0, 0, 0) + struct.pack("<4f", 0, 0, 0, 0)
    # Every face twice, wound both ways: the skinned reader keeps z as it stands.
    indices = list(figure.indices)
    for i in range(0, len(figure.indices), 3):
        a, b, c = figure.indices[i:i + 3]
        indices += [a, c, b]
    out += struct.pack("<I", len(indices))
    out += struct.pack("<%dH" % len(indices), *indices)
    faces = len(indices) // 3
    out += struct.pack("<I", faces) + struct.pack("<%dI" % faces, *([0] * faces))
    return bytes(out)


def animation_bytes(frames):
    """Frames of (position, quaternion x y z w) of the one bone."""
    out = bytearray(struct.pack("<iii", ANIMATION_VERSION, 1, len(frames)))
    for position, rotation in frames:
        # Flag 1: the figure is shown in this frame.
        out += struct.pack("<fii", 1.0, 0x11111111, 0x22222222)
        out += struct.pack("<i", len(BONE)) + BONE.encode()
        out += struct.pack("<3f", *position) + struct.pack("<4f", *rotation)
    return bytes(out)


def stay_frames():
    rest = ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0))
    return [rest, rest]


def walk_frames():
    frames = []
    for k in range(8):
        phase = 2 * math.pi * k / 8
        bob = 0.35 * abs(math.sin(phase))
        sway = 0.06 * math.sin(phase)
        frames.append(((0.0, bob, 0.0), (0.0, 0.0, math.sin(sway / 2), math.cos(sway / 2))))
    return frames


def flag_figure(colour):
    """A pole beside the commander (right of him) with a cloth in the nation's colour; its foot a
    third of its height below the figure's feet, as the game lowers it."""
    f = ColouredFigure()
    argb = 0xFF000000 | int(colour, 16)
    x, z = 6.5, 0.0
    f.box((x, -9.0, z), (0.6, 27.0, 0.6), "wood")
    f.box((x, 18.0, z), (1.0, 0.8, 1.0), "gilt")
    # The cloth: both faces, with a darker hem below so light colours still read on the map.
    f.coloured_box((x + 4.6, 12.6, z), (8.6, 5.2, 0.3), argb)
    hem = 0xFF000000 | (((argb >> 16) & 0xFF) * 3 // 5) << 16 | (((argb >> 8) & 0xFF) * 3 // 5) << 8 | (
        (argb & 0xFF) * 3 // 5)
    f.coloured_box((x + 4.6, 12.0, z), (8.6, 0.6, 0.32), hem)
    return f


def pin_figure():
    """A map pin: a red head on a white needle, 24 units at mesh scale 1 (6 in the game)."""
    f = city_figures.Figure()
    f.cylinder((0.0, 0.0, 0.0), 0.5, 16.0, "white", sides=6)
    f.cylinder((0.0, 16.0, 0.0), 3.0, 5.0, "red", sides=8)
    f.cone((0.0, 21.0, 0.0), 3.0, 3.0, "red", sides=8)
    return f


def static_bytes(figure, name, mesh_scale):
    """A static mesh file at 1/mesh_scale with its box as the game holds it (z turned north)."""
    vertices = [(v[0] / mesh_scale, v[1] / mesh_scale, v[2] / mesh_scale) + tuple(v[3:]) for v in figure.vertices]
    low = [min(v[i] for v in vertices) for i in range(3)]
    high = [max(v[i] for v in vertices) for i in range(3)]
    box = (low[0], low[1], -high[2], high[0], high[1], -low[2])
    return mesh_file(name, PALETTE, vertices, figure.indices) + struct.pack("<6f", *box)


def tga_bytes(width, height, pixels):
    """Uncompressed 32-bit TGA of top-down rows of (r, g, b, a), stored bottom-up."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8))
    for row in reversed(pixels):
        for r, g, b, a in row:
            out += bytes((b, g, r, a))
    return bytes(out)


def dot_pixels(size, fill, rim):
    """A round dot with a light rim, soft at its edge."""
    rows = []
    centre = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - centre, y - centre) / (size / 2)
            alpha = max(0.0, min(1.0, (1.0 - d) * 6.0))
            colour = rim if d > 0.72 else fill
            row.append(colour + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def dds_argb_bytes(width, height, pixels):
    """Uncompressed A8R8G8B8 DDS of top-down rows of (a, r, g, b), one level."""
    header = struct.pack("<4s7I", b"DDS ", 124, 0x100F, height, width, width * 4, 0, 1)
    header += b"\0" * 44
    header += struct.pack("<8I", 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    out = bytearray(header)
    for row in pixels:
        for a, r, g, b in row:
            out += bytes((b, g, r, a))
    return bytes(out)


def value_noise(size, cells, seed):
    """Smooth tileable noise 0..1 of cells x cells lattice points."""
    rng = random.Random(seed)
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            fx, fy = x * cells / size, y * cells / size
            x0, y0 = int(fx), int(fy)
            tx, ty = fx - x0, fy - y0
            tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
            a = lattice[y0 % cells][x0 % cells]
            b = lattice[y0 % cells][(x0 + 1) % cells]
            c = lattice[(y0 + 1) % cells][x0 % cells]
            d = lattice[(y0 + 1) % cells][(x0 + 1) % cells]
            row.append((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty)
        out.append(row)
    return out


def cloud_pixels(size):
    """White clouds: two octaves of noise, thin where the noise is low."""
    coarse = value_noise(size, 6, 1914)
    fine = value_noise(size, 16, 1918)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n = coarse[y][x] * 0.7 + fine[y][x] * 0.3
            alpha = max(0.0, min(1.0, (n - 0.55) * 3.0))
            row.append((int(round(alpha * 200)), 250, 250, 255))
        rows.append(row)
    return rows


def mask_pixels(size):
    """Clear over the middle of the map, clouds thickening toward its edges."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
            edge = max(abs(u), abs(v))
            alpha = max(0.0, min(1.0, (edge - 0.55) / 0.4))
            row.append((int(round(80 + alpha * 175)), 255, 255, 255))
        rows.append(row)
    return rows


def sky_fog_xml():
    layers = (
        # left, top, right, bottom, height, tiles, texture steps
        (-1024, 1024, MAP_WIDTH + 1024, MAP_DEPTH + 1024, 700.0, 6, 0.0004, 0.0002),
        (-1024, 1024, MAP_WIDTH + 1024, MAP_DEPTH + 1024, 1000.0, 4, -0.0003, 0.0001),
    )
    lines = ['<?xml version="1.0" standalone="yes" ?>',
             "<!-- The strategic map's cloud layers; made by tools/make_sl_visuals.py. -->",
             "<Layers>"]
    for left, top, right, bottom, height, tiles, step_x, step_y in layers:
        lines += ["    <Layer>",
                  '        <Left value="%g" />' % left,
                  '        <Top value="%g" />' % -top,
                  '        <Right value="%g" />' % right,
                  '        <Bottom value="%g" />' % bottom,
                  '        <Height value="%g" />' % height,
                  '        <TilesVert value="%d" />' % tiles,
                  '        <TilesHorz value="%d" />' % tiles,
                  '        <TextureFog value="sl_clouds.dds" />',
                  '        <TextureMask value="sl_clouds_mask.dds" />',
                  '        <StepX value="%g" />' % step_x,
                  '        <StepY value="%g" />' % step_y,
                  '        <AddAlpha value="false" />',
                  '        <ZTest value="true" />',
                  "    </Layer>"]
    lines += ["</Layers>", ""]
    return "\n".join(lines)


def nations():
    with open(os.path.join(HERE, "campaign", "nations.csv"), newline="") as f:
        return [(row["chip"], row["colour"]) for row in csv.DictReader(f)]


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(path, mode, **({"newline": "\n"} if mode == "w" else {})) as out:
        out.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    write(root, os.path.join(FIGURES, GENERAL + ".skn"), skinned_bytes(general_figure()))
    write(root, os.path.join(FIGURES, GENERAL + "_stay.anim"), animation_bytes(stay_frames()))
    write(root, os.path.join(FIGURES, GENERAL + "_walk.anim"), animation_bytes(walk_frames()))
    for chip, colour in nations():
        write(root, os.path.join(FIGURES, chip + ".bin"), static_bytes(flag_figure(colour), chip, 1.0))
    write(root, os.path.join(FIGURES, "PersonRealPos.bin"), static_bytes(pin_figure(), "PersonRealPos", PIN_SCALE))
    write(root, os.path.join(FIGURES, "st_path_point.tga"),
          tga_bytes(32, 32, dot_pixels(32, (150, 30, 24), (245, 235, 200))))
    write(root, os.path.join(FIGURES, "st_path_point_blue.tga"),
          tga_bytes(32, 32, dot_pixels(32, (30, 60, 160), (220, 235, 250))))
    write(root, os.path.join(FIGURES, "sl_clouds.dds"), dds_argb_bytes(128, 128, cloud_pixels(128)))
    write(root, os.path.join(FIGURES, "sl_clouds_mask.dds"), dds_argb_bytes(64, 64, mask_pixels(64)))
    write(root, os.path.join("Data", "XmlFiles", "Strateg", "SkyFogParams.xml"), sky_fog_xml())


if __name__ == "__main__":
    main()
