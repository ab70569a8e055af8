#!/usr/bin/python3
"""Makes the small strategic map the tests run on, in tests/fixtures/StrategicSmall.

    tools/content/make_small_strategic_map.py [--out FOLDER]

A map of 64 x 64 cells of 8 world units (512 x 512), in the formats of the
map of Europe (strategic_files.py): a sea in the west (columns 0 to 15) with
an island, and six zones, each with its city:

    Alba  (port)   columns 16-31, rows  0-31     Bria  columns 32-63, rows  0-31
    Cora  (port)   columns 16-31, rows 32-63     Dova  columns 32-47, rows 32-63
    Esta           columns 48-63, rows 32-63     Fira  (port) the island
                                                       (columns 2-8, rows 26-38)

Files: Heights.hmap (sea -10, land 20 and up; the cell in the bottom-right
corner has no ground), PassShip.bin, PassLand.bin, Zones.bin (zone number
= city row, 255 outside), Zones.tga (the zones in the blue byte),
StrategicCities.xml (the city figures, z positive southwards as the game's
figure file keeps it), StrategicBorders.dat and GameParams.xml (the node
"StrategicCitiesStartParams" with "ZoneColour", "ZoneId", "Nation" and
"TacticMap"). The same bytes on every run; standard library only, so
the tests' fixture needs none of the big map's inputs.
"""
import argparse
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SIDE = 64
CELL = 8.0
NO_ZONE = 255

# name, nation, zone rectangle (columns, rows, inclusive), city cell, port
CITIES = [
    ("Alba", "Arland", (16, 31, 0, 31), (16, 16), True),
    ("Bria", "Arland", (32, 63, 0, 31), (48, 16), False),
    ("Cora", "Borsk", (16, 31, 32, 63), (16, 48), True),
    ("Dova", "Borsk", (32, 47, 32, 63), (40, 48), False),
    ("Esta", "Neutral", (48, 63, 32, 63), (56, 48), False),
    ("Fira", "Arland", (2, 8, 26, 38), (8, 32), True),
]
# Zones that share a border (each gives A0B, B0A and A1B).
NEIGHBOURS = [("Alba", "Bria"), ("Alba", "Cora"), ("Bria", "Dova"), ("Bria", "Esta"), ("Cora", "Dova"),
              ("Dova", "Esta")]


def make_grids():
    """Rows of cells, row 0 north: heights, ship grid, land grid, zones."""
    land = [[c >= 16 for c in range(SIDE)] for _ in range(SIDE)]
    zones = [[NO_ZONE] * SIDE for _ in range(SIDE)]
    for number, (_, _, (c0, c1, r0, r1), _, _) in enumerate(CITIES):
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                land[r][c] = True
                zones[r][c] = number
    # A little relief along x.
    heights = [[(20.0 + c % 4) if land[r][c] else (-10.0 + c % 4) for c in range(SIDE)] for r in range(SIDE)]
    heights[SIDE - 1][SIDE - 1] = -20000.0
    ship = [[1 if land[r][c] else 0 for c in range(SIDE)] for r in range(SIDE)]
    for _, _, _, (c, r), port in CITIES:
        if port:
            ship[r][c] = 0  # the harbour
    pass_land = [[0 if land[r][c] else 1 for c in range(SIDE)] for r in range(SIDE)]
    return heights, ship, pass_land, zones


def write_heights(path, heights):
    values = [v for row in heights for v in row]
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", SIDE, SIDE))
        f.write(struct.pack("<3f", 0.0, min(v for v in values if v > -20000), -SIDE * CELL))
        f.write(struct.pack("<3f", SIDE * CELL, max(values), 0.0))
        f.write(struct.pack("<%df" % len(values), *values))


def write_grid(path, cells):
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", SIDE, SIDE))
        f.write(bytes(v for row in cells for v in row))


def write_zone_tga(path, zones):
    """24 bits a pixel, rows stored bottom-up, the zone number in the blue (first) byte."""
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIDE, SIDE, 24, 0))
        for row in reversed(zones):
            f.write(bytes(b for v in row for b in (v, 0, 0)))


def borders_list(names):
    lines = ['<?xml version="1.0" standalone="yes" ?>', "<root>", '    <object name="StrategicBorders">']
    lines += ['        <integer name="%s" value="0" />' % n for n in names]
    lines += ["    </object>", "</root>", ""]
    return "\n".join(lines)


def city_figures():
    out = ['<?xml version="1.0" ?>', "<All>"]
    for name, _, _, (c, r), _ in CITIES:
        x, z = (c + 0.5) * CELL, (r + 0.5) * CELL
        out += ["    <Object>", '        <ObjectType value="0" />', '        <Name value="City_%s" />' % name,
                '        <Translate x="%.2f" y="20.00" z="%.2f" />' % (x, z), "    </Object>"]
    out += ["</All>", ""]
    return "\n".join(out)


def game_params():
    out = ['<?xml version="1.0" standalone="yes" ?>', "<root>", '    <object name="GameParams">',
           '        <object name="StrategicCitiesStartParams">']
    for number, (name, nation, _, _, _) in enumerate(CITIES):
        out += ['            <object name="%s">' % name,
                '                <string name="Nation" value="%s" />' % nation,
                '                <string name="TacticMap" value="%s.mpa" />' % name.lower(),
                '                <integer name="ZoneColour" value="%d" />' % number,
                '                <string name="ZoneId" value="IDS_%s" />' % name,
                "            </object>"]
    out += ["        </object>", "    </object>", "</root>", ""]
    return "\n".join(out)


def border_names():
    names = []
    for a, b in NEIGHBOURS:
        names += ["%s0%s.obj" % (a, b), "%s0%s.obj" % (b, a), "%s1%s.obj" % (a, b)]
    names += ["Alba2.obj", "Cora2.obj", "Fira2.obj"]
    return sorted(names)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "tests", "fixtures", "StrategicSmall"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    heights, ship, pass_land, zones = make_grids()
    write_heights(os.path.join(args.out, "Heights.hmap"), heights)
    write_grid(os.path.join(args.out, "PassShip.bin"), ship)
    write_grid(os.path.join(args.out, "PassLand.bin"), pass_land)
    write_grid(os.path.join(args.out, "Zones.bin"), zones)
    write_zone_tga(os.path.join(args.out, "Zones.tga"), zones)
    for name, text in (("StrategicCities.xml", city_figures()), ("GameParams.xml", game_params()),
                       ("StrategicBorders.dat", borders_list(border_names()))):
        with open(os.path.join(args.out, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
