#!/usr/bin/env python3
"""Makes the strategic map's trees, Data/Objects/Trees/sl_trees.tre.

Woods grow round every city of Data/StrategicMap/StrategicCities.xml: a few
oaks, poplars and bushes on a ring about the city's figure, at its height.
The file is a 4-byte little-endian tree count, then one 20-byte record a
tree as the tree container reads it: version 6, type id (uint16), position
x, y, z (floats; z negative, as on the map), yaw (float) and the state byte
(standing, 2). The same bytes come out every run.

    python3 tools/make_sl_trees.py
"""
import math
import os
import struct
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CITIES = os.path.join(ROOT, "Data", "StrategicMap", "StrategicCities.xml")
OUTPUT = os.path.join(ROOT, "Data", "Objects", "Trees", "sl_trees.tre")

RECORD_VERSION = 6
STANDING = 2
# Game ids of "TreesTypes" in GameParams.xml: oak, poplar, bush.
TREE_TYPES = (1, 2, 3)
TREES_PER_CITY = 10
RING_MIN = 35.0
RING_MAX = 90.0


class Lcg:
    """A small generator of our own, so the file does not follow Python's."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 8) / float(1 << 24)


def cities():
    """(name, x, y, z) of every city figure, z as the file has it."""
    found = []
    for node in ET.parse(CITIES).getroot().findall("Object"):
        if node.find("ObjectType").get("value") != "0":
            continue
        t = node.find("Translate")
        found.append((node.find("Name").get("value"), float(t.get("x")), float(t.get("y")), float(t.get("z"))))
    return found


def records():
    rng = Lcg(1914)
    out = []
    for _name, x, y, z in cities():
        for _ in range(TREES_PER_CITY):
            angle = rng.next() * 2.0 * math.pi
            radius = RING_MIN + rng.next() * (RING_MAX - RING_MIN)
            kind = TREE_TYPES[int(rng.next() * len(TREE_TYPES)) % len(TREE_TYPES)]
            yaw = rng.next() * 2.0 * math.pi
            tx = x + math.cos(angle) * radius
            tz = -(z + math.sin(angle) * radius)
            out.append(struct.pack("<BHffffB", RECORD_VERSION, kind, tx, y, tz, yaw, STANDING))
    return out


def main():
    trees = records()
    data = struct.pack("<I", len(trees)) + b"".join(trees)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "wb") as f:
        f.write(data)
    print("%s: %d trees, %d bytes" % (OUTPUT, len(trees), len(data)))


if __name__ == "__main__":
    main()
