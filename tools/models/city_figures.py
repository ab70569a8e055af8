"""The figures of the strategic map's cities and fortifications: small
models of boxes, gables, spires and cylinders in the colours of 1914,
written as mesh files (a model file "x.obj" is read from "x.bin") with one
palette texture.

    write_figures(folder)   writes FIGURES and PALETTE into folder

Figures are built in map units (a unit is 0.64 km; a city's pick circle has
a radius of 24 units) and written at 1/MESH_SCALE of that size: the game
loads a city's or fortification's figure with the mesh scale 80. Standard
library only; the same bytes on every run.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from mesh_file import mesh_file  # noqa: E402

PALETTE = "sl_city_palette.tga"
SWATCH = 8                     # pixels a side of one colour of the palette
SWATCHES_A_ROW = 4
WHITE = 0xFFFFFFFF              # the palette carries the colour; vertices stay white
MESH_SCALE = 80.0               # the mesh scale the map's figures are loaded with

COLOURS = {
    "plaster": (206, 196, 170), "brick": (150, 78, 56), "tiles": (158, 62, 44), "slate": (78, 84, 96),
    "stone": (150, 146, 136), "copper": (88, 140, 118), "gilt": (196, 164, 76), "wood": (96, 70, 44),
    "earth": (98, 112, 72), "white": (232, 230, 220), "red": (176, 40, 36), "quay": (116, 112, 104),
    "iron": (58, 60, 64), "sand": (176, 160, 120), "window": (52, 58, 70), "grass": (86, 120, 62),
}
SWATCH_OF = {name: i for i, name in enumerate(COLOURS)}


class Figure:
    """Triangles of one model in the mesh file's space: x east, y up, z south (the reader turns z)."""

    def __init__(self):
        self.vertices = []
        self.indices = []

    def uv(self, colour):
        i = SWATCH_OF[colour]
        size = SWATCH * SWATCHES_A_ROW
        return ((i % SWATCHES_A_ROW + 0.5) * SWATCH / size, (i // SWATCHES_A_ROW + 0.5) * SWATCH / size)

    def polygon(self, points, colour, inside):
        """A flat convex polygon facing away from the point inside. The mesh file's z runs south and
        the reader turns it, so a face wound clockwise for the game is anticlockwise here."""
        a, b, c = points[0], points[1], points[2]
        turn = cross(sub(b, a), sub(c, a))
        centroid = scale(tuple(map(sum, zip(*points))), 1.0 / len(points))
        n = scale(turn, 1.0 / length(turn))
        if dot(n, sub(centroid, inside)) < 0:
            n = scale(n, -1.0)
        flip = dot(turn, n) > 0
        u, v = self.uv(colour)
        first = len(self.vertices)
        for p in points:
            self.vertices.append((p[0], p[1], p[2], n[0], n[1], n[2], WHITE, u, v))
        for i in range(1, len(points) - 1):
            self.indices += [first, first + i + 1, first + i] if flip else [first, first + i, first + i + 1]

    def box(self, centre, size, colour, roof=None):
        """A box standing on centre's height, size (x, y, z)."""
        x, y, z = centre
        hx, hz, h = size[0] / 2, size[2] / 2, size[1]
        c = [(x - hx, y, z - hz), (x + hx, y, z - hz), (x + hx, y, z + hz), (x - hx, y, z + hz)]
        top = [(p[0], y + h, p[2]) for p in c]
        inside = (x, y + h / 2, z)
        self.polygon(top, roof or colour, inside)
        for i in range(4):
            j = (i + 1) % 4
            self.polygon([c[i], c[j], top[j], top[i]], colour, inside)

    def gable(self, centre, size, colour, along_x=True):
        """A roof of two slopes over a box of size (x, height, z), its ridge along x or z."""
        x, y, z = centre
        hx, hz, h = size[0] / 2, size[2] / 2, size[1]
        inside = (x, y + h / 3, z)
        if along_x:
            ridge = [(x - hx, y + h, z), (x + hx, y + h, z)]
            self.polygon([(x - hx, y, z - hz), (x + hx, y, z - hz), ridge[1], ridge[0]], colour, inside)
            self.polygon([(x + hx, y, z + hz), (x - hx, y, z + hz), ridge[0], ridge[1]], colour, inside)
            self.polygon([(x - hx, y, z + hz), (x - hx, y, z - hz), ridge[0]], colour, inside)
            self.polygon([(x + hx, y, z - hz), (x + hx, y, z + hz), ridge[1]], colour, inside)
        else:
            ridge = [(x, y + h, z - hz), (x, y + h, z + hz)]
            self.polygon([(x + hx, y, z - hz), (x + hx, y, z + hz), ridge[1], ridge[0]], colour, inside)
            self.polygon([(x - hx, y, z + hz), (x - hx, y, z - hz), ridge[0], ridge[1]], colour, inside)
            self.polygon([(x - hx, y, z - hz), (x + hx, y, z - hz), ridge[0]], colour, inside)
            self.polygon([(x + hx, y, z + hz), (x - hx, y, z + hz), ridge[1]], colour, inside)

    def house(self, centre, size, wall, roof, along_x=True):
        self.box(centre, size, wall)
        roof_height = min(size[0], size[2]) * 0.6
        self.gable((centre[0], centre[1] + size[1], centre[2]), (size[0], roof_height, size[2]), roof, along_x)

    def ring(self, centre, radius, sides, phase=0.0):
        x, y, z = centre
        return [(x + radius * math.cos(phase + 2 * math.pi * i / sides), y,
                 z + radius * math.sin(phase + 2 * math.pi * i / sides)) for i in range(sides)]

    def cylinder(self, centre, radius, height, colour, sides=8, top=None):
        low = self.ring(centre, radius, sides)
        high = [(p[0], p[1] + height, p[2]) for p in low]
        inside = (centre[0], centre[1] + height / 2, centre[2])
        for i in range(sides):
            j = (i + 1) % sides
            self.polygon([low[j], low[i], high[i], high[j]], colour, inside)
        self.polygon(high, top or colour, inside)

    def cone(self, centre, radius, height, colour, sides=8):
        """A spire or dome cap: a cone of `sides` faces over a ring at centre's height."""
        low = self.ring(centre, radius, sides)
        apex = (centre[0], centre[1] + height, centre[2])
        for i in range(sides):
            j = (i + 1) % sides
            self.polygon([low[j], low[i], apex], colour, (centre[0], centre[1] + height / 3, centre[2]))

    def dome(self, centre, radius, colour, sides=8, bands=3):
        """A half sphere of `bands` rings, closed by a cone."""
        rings = []
        for b in range(bands):
            angle = math.pi / 2 * b / bands
            c = (centre[0], centre[1] + radius * math.sin(angle), centre[2])
            rings.append(self.ring(c, radius * math.cos(angle), sides))
        for low, high in zip(rings, rings[1:]):
            for i in range(sides):
                j = (i + 1) % sides
                self.polygon([low[j], low[i], high[i], high[j]], colour, centre)
        top_angle = math.pi / 2 * (bands - 1) / bands
        self.cone((centre[0], centre[1] + radius * math.sin(top_angle), centre[2]), radius * math.cos(top_angle),
                  radius * (1 - math.sin(top_angle)), colour, sides)

    def flag(self, foot, height, colour):
        self.box(foot, (0.3, height, 0.3), "wood")
        x, y, z = foot
        cloth = [(x + 0.15, y + height - 2.4, z), (x + 3.2, y + height - 2.4, z), (x + 3.2, y + height - 0.4, z),
                 (x + 0.15, y + height - 0.4, z)]
        # Both faces: a cloth has no inside.
        self.polygon(cloth, colour, (x + 1.6, y + height - 1.4, z - 1.0))
        self.polygon(cloth, colour, (x + 1.6, y + height - 1.4, z + 1.0))

    def file_bytes(self, name):
        """The mesh file at 1/MESH_SCALE, with its box as the game holds it, z turned north."""
        vertices = [(v[0] / MESH_SCALE, v[1] / MESH_SCALE, v[2] / MESH_SCALE) + tuple(v[3:]) for v in self.vertices]
        low = [min(v[i] for v in vertices) for i in range(3)]
        high = [max(v[i] for v in vertices) for i in range(3)]
        box = (low[0], low[1], -high[2], high[0], high[1], -low[2])
        return mesh_file(name, PALETTE, vertices, self.indices) + struct.pack("<6f", *box)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def length(a):
    return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])


# Houses of a town: (x, z, width, height, depth, ridge along x), around a square at the origin.
TOWN = ((-6.0, -4.5, 4.5, 2.6, 3.0, True), (-1.0, -6.0, 4.0, 3.0, 3.0, True), (5.5, -4.0, 3.5, 2.4, 4.5, False),
        (-6.5, 2.0, 3.0, 2.2, 4.5, False), (5.0, 3.5, 4.5, 2.8, 3.0, True), (0.0, 6.0, 5.0, 2.6, 3.0, True))


def town(f, houses, wall="plaster", roof="tiles"):
    for i, (x, z, w, h, d, along_x) in enumerate(houses):
        f.house((x, 0.0, z), (w, h, d), wall if i % 3 else "brick", roof if i % 2 else "slate", along_x)


def church(f, x, z):
    f.house((x, 0.0, z), (3.0, 3.2, 6.0), "stone", "slate", along_x=False)
    f.box((x, 0.0, z - 3.8), (2.2, 7.0, 2.2), "stone")
    f.cone((x, 7.0, z - 3.8), 1.5, 4.5, "copper", sides=4)


def city_figure():
    f = Figure()
    f.box((0.0, -0.5, 0.0), (18.0, 0.6, 16.0), "grass", roof="sand")
    town(f, TOWN[:5])
    church(f, 0.5, 1.5)
    return f


def capital_figure():
    f = Figure()
    f.box((0.0, -0.5, 0.0), (24.0, 0.6, 20.0), "grass", roof="sand")
    town(f, TOWN + ((-9.5, -2.0, 3.0, 3.0, 4.0, False), (9.5, -0.5, 3.0, 3.2, 5.0, False)))
    # The seat of government: a wide hall with a dome and two wings.
    f.box((0.0, 0.0, 0.0), (8.0, 4.0, 5.0), "white", roof="slate")
    f.box((-5.0, 0.0, 0.5), (2.5, 3.2, 4.0), "white", roof="slate")
    f.box((5.0, 0.0, 0.5), (2.5, 3.2, 4.0), "white", roof="slate")
    f.cylinder((0.0, 4.0, 0.0), 2.2, 1.2, "white")
    f.dome((0.0, 5.2, 0.0), 2.2, "copper")
    f.cone((0.0, 7.4, 0.0), 0.3, 1.5, "gilt", sides=4)
    f.flag((0.0, 8.8, 0.0), 2.5, "red")
    return f


def port_figure():
    f = Figure()
    f.box((0.0, -0.5, -2.0), (18.0, 0.6, 12.0), "grass", roof="sand")
    town(f, TOWN[:4])
    church(f, 1.0, -1.0)
    # The harbour to the south: a quay, a mole with a lighthouse, a crane.
    f.box((0.0, -0.5, 6.0), (18.0, 1.0, 4.0), "quay")
    f.box((7.0, -0.5, 10.0), (2.0, 1.0, 5.0), "quay")
    f.cylinder((7.0, 0.5, 12.0), 1.0, 5.0, "white")
    f.cone((7.0, 5.5, 12.0), 1.2, 1.5, "red")
    f.box((-4.0, 0.5, 6.5), (0.6, 4.5, 0.6), "iron")
    f.box((-5.5, 5.0, 6.5), (4.0, 0.5, 0.5), "iron")
    return f


def fortress_city_figure():
    f = Figure()
    f.box((0.0, -0.5, 0.0), (20.0, 0.6, 18.0), "grass", roof="sand")
    town(f, TOWN[:5])
    church(f, 0.5, 1.5)
    # A ring wall of ten pieces with a round tower at every other corner.
    corners = f.ring((0.0, 0.0, 0.0), 9.5, 10, phase=math.pi / 10)
    for i, a in enumerate(corners):
        b = corners[(i + 1) % len(corners)]
        mid = ((a[0] + b[0]) / 2, 0.0, (a[2] + b[2]) / 2)
        along = math.atan2(b[2] - a[2], b[0] - a[0])
        wall = Figure()
        wall.box((0.0, 0.0, 0.0), (length(sub(b, a)) + 0.4, 1.8, 0.8), "stone")
        append_turned(f, wall, mid, along)
        if i % 2 == 0:
            f.cylinder(a, 1.0, 2.6, "stone", sides=6, top="slate")
    return f


def fort_figure():
    """A low star fort: an earthwork pentagon with bastions, a ditch, barracks and a flag."""
    f = Figure()
    f.box((0.0, -0.5, 0.0), (22.0, 0.6, 22.0), "grass", roof="grass")
    points = f.ring((0.0, 0.0, 0.0), 8.0, 5, phase=-math.pi / 2)
    for i, a in enumerate(points):
        b = points[(i + 1) % 5]
        mid = ((a[0] + b[0]) / 2, 0.0, (a[2] + b[2]) / 2)
        along = math.atan2(b[2] - a[2], b[0] - a[0])
        rampart = Figure()
        rampart.box((0.0, 0.0, 0.0), (length(sub(b, a)), 1.8, 1.8), "stone", roof="earth")
        append_turned(f, rampart, mid, along)
        bastion = Figure()
        bastion.cylinder((0.0, 0.0, 0.0), 2.8, 2.0, "stone", sides=4, top="earth")
        append_turned(f, bastion, a, math.atan2(a[2], a[0]) + math.pi / 4)
    f.house((0.0, 0.0, -1.0), (5.0, 1.8, 2.5), "stone", "slate")
    f.box((0.0, 0.0, 2.5), (3.0, 2.2, 2.5), "stone", roof="iron")
    f.cylinder((-2.5, 0.0, 2.0), 0.6, 0.8, "iron", sides=6)
    f.flag((3.0, 0.0, 1.5), 6.0, "red")
    return f


def append_turned(f, part, at, angle):
    """part's triangles turned by angle about the y axis and moved to at, added to f."""
    c, s = math.cos(angle), math.sin(angle)
    first = len(f.vertices)
    for x, y, z, nx, ny, nz, colour, u, v in part.vertices:
        f.vertices.append((at[0] + x * c - z * s, at[1] + y, at[2] + x * s + z * c,
                           nx * c - nz * s, ny, nx * s + nz * c, colour, u, v))
    f.indices += [first + i for i in part.indices]


# Model file name (the game reads "<stem>.bin") → figure.
FIGURES = {"sl_city.obj": city_figure, "sl_capital.obj": capital_figure, "sl_port.obj": port_figure,
           "sl_fortress_city.obj": fortress_city_figure, "sl_fort.obj": fort_figure}


def palette_tga():
    size = SWATCH * SWATCHES_A_ROW
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            i = (y // SWATCH) * SWATCHES_A_ROW + x // SWATCH
            r, g, b = list(COLOURS.values())[i]
            # A faint grain inside each swatch, darker at its edge, so walls do not look flat.
            edge = 0.92 if x % SWATCH in (0, SWATCH - 1) or y % SWATCH in (0, SWATCH - 1) else 1.0
            pixels += bytes(int(c * edge) for c in (b, g, r)) + b"\xff"
    # Top-left origin (descriptor bit 5), 8 alpha bits.
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 0x28) + bytes(pixels)


def write_figures(folder):
    os.makedirs(folder, exist_ok=True)
    for model, make in FIGURES.items():
        stem = model[:-len(".obj")]
        with open(os.path.join(folder, stem + ".bin"), "wb") as out:
            out.write(make().file_bytes(stem))
    with open(os.path.join(folder, PALETTE), "wb") as out:
        out.write(palette_tga())


def made_files():
    return sorted([m[:-len(".obj")] + ".bin" for m in FIGURES] + [PALETTE])
