#!/usr/bin/env python3
"""Reads the strategic map's files in Data/StrategicMap the way the game does
and checks them against the campaign's city table (tools/campaign/cities.csv):
sizes agree, every city stands on land in its own zone, every port reaches
the open sea on the ship grid, the seas are joined, the zones follow the
borders of July 1914, and the meshes, textures and border list read.
Standard library only: the generator's inputs are not needed."""
import collections
import csv
import heapq
import math
import os
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
MAP = os.path.join(ROOT, "Data", "StrategicMap")
sys.path.insert(0, HERE)
import projection  # noqa: E402

NO_ZONE = 255

# Places of July 1914 and the state that held them; each must lie in a zone
# of a city of that state.
SAMPLE_POINTS = [
    ("Colmar", 48.08, 7.36, "Germany"), ("Metz", 49.12, 6.18, "Germany"), ("Mulhouse", 47.75, 7.34, "Germany"),
    ("Nancy", 48.69, 6.18, "France"), ("Belfort", 47.64, 6.86, "France"),
    ("Poznan", 52.41, 16.93, "Germany"), ("Bydgoszcz", 53.12, 18.01, "Germany"),
    ("Katowice", 50.26, 19.02, "Germany"), ("Olsztyn", 53.78, 20.48, "Germany"), ("Klaipeda", 55.71, 21.14, "Germany"),
    ("Warsaw", 52.23, 21.01, "Russia"), ("Lodz", 51.76, 19.46, "Russia"), ("Kielce", 50.87, 20.63, "Russia"),
    ("Suwalki", 54.10, 22.93, "Russia"), ("Lublin", 51.25, 22.57, "Russia"),
    ("Krakow", 50.06, 19.94, "AustriaHungary"), ("Rzeszow", 50.04, 22.00, "AustriaHungary"),
    ("Lviv", 49.84, 24.03, "AustriaHungary"), ("Ternopil", 49.55, 25.59, "AustriaHungary"),
    ("Chernivtsi", 48.29, 25.94, "AustriaHungary"), ("Uzhhorod", 48.62, 22.30, "AustriaHungary"),
    ("Sarajevo", 43.86, 18.41, "AustriaHungary"), ("Mostar", 43.34, 17.81, "AustriaHungary"),
    ("Banja Luka", 44.77, 17.19, "AustriaHungary"), ("Trento", 46.07, 11.12, "AustriaHungary"),
    ("Bolzano", 46.50, 11.35, "AustriaHungary"), ("Trieste", 45.65, 13.78, "AustriaHungary"),
    ("Novi Sad", 45.27, 19.83, "AustriaHungary"), ("Cluj", 46.77, 23.62, "AustriaHungary"),
    ("Timisoara", 45.75, 21.23, "AustriaHungary"), ("Brasov", 45.66, 25.61, "AustriaHungary"),
    ("Kotor", 42.42, 18.77, "AustriaHungary"),
    ("Bucharest", 44.43, 26.10, "Romania"), ("Iasi", 47.16, 27.59, "Romania"), ("Dobrich", 43.57, 27.83, "Romania"),
    ("Verona", 45.44, 10.99, "Italy"), ("Udine", 46.06, 13.24, "Italy"), ("Tripoli", 32.89, 13.19, "Italy"),
    ("Rhodes", 36.43, 28.22, "Italy"),
    ("Edirne", 41.68, 26.56, "Ottoman"), ("Istanbul", 41.01, 28.98, "Ottoman"), ("Izmit", 40.77, 29.92, "Ottoman"),
    ("Kesan", 40.86, 26.63, "Ottoman"), ("Ankara", 39.93, 32.86, "Ottoman"), ("Erzurum", 39.90, 41.27, "Ottoman"),
    ("Kars", 40.60, 43.10, "Russia"), ("Tbilisi", 41.69, 44.83, "Russia"),
    ("Xanthi", 41.14, 24.89, "Bulgaria"), ("Plovdiv", 42.14, 24.75, "Bulgaria"),
    ("Thessaloniki", 40.64, 22.94, "Greece"), ("Kavala", 40.94, 24.41, "Greece"), ("Heraklion", 35.34, 25.13, "Greece"),
    ("Skopje", 42.00, 21.43, "Serbia"), ("Nis", 43.32, 21.90, "Serbia"), ("Belgrade", 44.80, 20.47, "Serbia"),
    ("Helsinki", 60.17, 24.94, "Russia"), ("Hameenlinna", 61.00, 24.46, "Russia"), ("Tallinn", 59.44, 24.75, "Russia"),
    ("Riga", 56.95, 24.11, "Russia"), ("Kaunas", 54.90, 23.90, "Russia"), ("Chisinau", 47.01, 28.86, "Russia"),
    ("Kyiv", 50.45, 30.52, "Russia"), ("Minsk", 53.90, 27.56, "Russia"),
    ("Brussels", 50.85, 4.35, "Belgium"), ("Liege", 50.63, 5.57, "Belgium"), ("Luxembourg", 49.61, 6.13, "Luxembourg"),
    ("Amsterdam", 52.37, 4.90, "Netherlands"), ("Maastricht", 50.85, 5.69, "Netherlands"),
    ("Sonderborg", 54.91, 9.79, "Germany"), ("Odense", 55.40, 10.39, "Denmark"),
    ("Geneva", 46.20, 6.14, "Switzerland"), ("Basel", 47.56, 7.59, "Switzerland"),
    ("Madrid", 40.42, -3.70, "Spain"), ("Tetouan", 35.57, -5.37, "Spain"), ("Lisbon", 38.72, -9.14, "Portugal"),
    ("Fes", 34.03, -5.00, "France"), ("Algiers", 36.75, 3.06, "France"),
    ("Gibraltar", 36.14, -5.35, "Britain"), ("Valletta", 35.90, 14.51, "Britain"), ("Cork", 51.90, -8.47, "Britain"),
    ("Oslo", 59.91, 10.75, "Norway"), ("Stockholm", 59.33, 18.07, "Sweden"),
    ("Cetinje", 42.39, 18.92, "Montenegro"), ("Durres", 41.32, 19.44, "Albania"),
    # The mends of the line of 1 July 1914.
    ("Sosnowiec", 50.29, 19.13, "Russia"), ("Dabrowa Gornicza", 50.32, 19.19, "Russia"),
    ("Olkusz", 50.28, 19.56, "Russia"), ("Trzebinia", 50.16, 19.47, "AustriaHungary"),
    ("Jaworzno", 50.20, 19.27, "AustriaHungary"), ("Krzeszowice", 50.13, 19.63, "AustriaHungary"),
    ("Eupen", 50.63, 6.03, "Germany"), ("Malmedy", 50.43, 6.03, "Germany"), ("St. Vith", 50.28, 6.13, "Germany"),
    ("Verviers", 50.59, 5.86, "Belgium"), ("Soldau", 53.24, 20.18, "Germany"), ("Mlawa", 53.11, 20.38, "Russia"),
    ("Hlucin", 49.90, 18.19, "Germany"), ("Opava", 49.94, 17.90, "AustriaHungary"),
    ("Ribe", 55.33, 8.76, "Denmark"), ("Kolding", 55.49, 9.47, "Denmark"), ("Haderslev", 55.25, 9.49, "Germany"),
    ("Assens", 55.27, 9.90, "Denmark"),
    ("Cividale", 46.09, 13.43, "Italy"), ("Palmanova", 45.91, 13.31, "Italy"),
    ("Cervignano", 45.82, 13.34, "AustriaHungary"), ("Cormons", 45.96, 13.47, "AustriaHungary"),
    ("Strumica", 41.44, 22.64, "Bulgaria"), ("Tsaribrod", 43.02, 22.78, "Bulgaria"),
    ("Bosilegrad", 42.50, 22.47, "Bulgaria"), ("Pirot", 43.15, 22.59, "Serbia"),
    ("Karaagac", 41.66, 26.53, "Ottoman"), ("Didymoteicho", 41.35, 26.50, "Ottoman"),
    ("Feres", 40.90, 26.17, "Bulgaria"), ("Venlo", 51.37, 6.17, "Netherlands"),
]
# Water every port must reach, and the seas that must be joined to it.
OPEN_SEA = (45.0, -12.0)
SEAS = {"Black Sea": (43.5, 34.0), "Baltic": (58.0, 20.0), "Mediterranean": (35.0, 18.0),
        "Sea of Azov": (46.0, 36.5), "North Sea": (56.0, 3.0), "Adriatic": (43.0, 15.5)}
# Straits between two points of water, each end to end within a few cells.
STRAITS = {"Messina": ((38.30, 15.65), (38.05, 15.58)), "Oresund": ((56.10, 12.62), (55.35, 12.85)),
           "Bosporus": ((41.24, 29.13), (40.96, 28.99)), "Dardanelles": ((40.48, 26.70), (40.02, 26.20)),
           "Kerch": ((45.45, 36.62), (44.95, 36.50)), "Gibraltar": ((35.95, -5.75), (36.00, -5.30)),
           "Dover": ((50.95, 1.20), (51.20, 1.90)),
           # The strait that opens the Gulf of Corinth.
           "Rion": ((38.28, 21.68), (38.36, 22.00))}
# The canals open in 1914: open to ships end to end, land (bridged) for armies and zones.
CANALS = {"Kiel Canal": ((53.90, 9.00), (54.42, 10.20)), "Corinth Canal": ((38.00, 22.80), (37.89, 23.04))}
# Water of 1914 that is land today, and land of 1914 under later reservoirs (with its state).
WATER_OF_1914 = {"Zuiderzee": (52.60, 5.40), "Zuiderzee, Flevoland": (52.45, 5.55),
                 "Zuiderzee, North-East Polder": (52.70, 5.75)}
LAND_OF_1914 = {"Rybinsk": (58.55, 38.20, "Russia"), "Kuybyshev": (54.53, 48.65, "Russia"),
                "Tsimlyansk": (48.10, 42.90, "Russia"), "Kakhovka": (47.30, 34.00, "Russia"),
                "Kremenchuk": (49.20, 32.90, "Russia"), "Kyiv Sea": (50.87, 30.46, "Russia"),
                "Tharthar": (33.96, 43.26, "Ottoman")}
# Land that belonged to no state of the campaign in 1914 and so has no zone:
# (south, north, west, east) in degrees.
LAND_OF_NO_STATE = {"Iceland": (63.0, 66.8, -24.8, -13.2), "Faroes": (61.3, 62.5, -7.8, -6.2),
                    "Persia": (25.0, 39.9, 44.0, 64.0), "Egypt": (24.0, 31.7, 24.9, 34.25),
                    "Sinai": (27.5, 31.3, 32.0, 34.95)}
# Ports that a canal joins, and the longest their sea route may be.
CANAL_ROUTES = {("Hamburg", "Kiel"): 250.0, ("Patras", "Athens"): 300.0}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def game_path(value):
    """A file the configuration names, as a path of this repository."""
    return os.path.join(ROOT, *value.split("\\"))


def read_grid(name):
    data = read(os.path.join(MAP, name))
    w, h = struct.unpack_from("<ii", data)
    if len(data) != 8 + w * h:
        raise ValueError("%s: %d bytes for %d x %d cells" % (name, len(data), w, h))
    return w, h, data[8:]


def read_heights(name):
    data = read(os.path.join(MAP, name))
    w, h = struct.unpack_from("<ii", data)
    low = struct.unpack_from("<3f", data, 8)
    high = struct.unpack_from("<3f", data, 20)
    if len(data) != 32 + 4 * w * h:
        raise ValueError("%s: %d bytes for %d x %d heights" % (name, len(data), w, h))
    return w, h, low, high, struct.unpack_from("<%df" % (w * h), data, 32)


def read_sea_routes(count):
    """SeaPathTable.spt as the game reads it: {(i, j): [(x, y, z), ...]} of the routes there are."""
    data = read(os.path.join(MAP, "SeaPathTable.spt"))
    routes, pos = {}, 0
    for i in range(count):
        for j in range(count):
            a, b, n = struct.unpack_from("<3i", data, pos)
            if (a, b) != (i, j):
                raise ValueError("record %d, %d holds %d, %d" % (i, j, a, b))
            pos += 12
            if n:
                points = struct.unpack_from("<%df" % (3 * n), data, pos)
                routes[(i, j)] = [points[k:k + 3] for k in range(0, 3 * n, 3)]
            pos += 12 * n
    return routes


def shortest_on_grid(w, h, is_open, start, goal):
    """The shortest way in cells between two cells: eight neighbours, a diagonal step (of the
    square root of 2) never past a closed corner, as ships move on the grid. A* with the
    octile distance, which never overestimates, so the first time the goal leaves the queue
    its way is the shortest."""
    gx, gy = goal % w, goal // w

    def left(i):
        dx, dy = abs(i % w - gx), abs(i // w - gy)
        return max(dx, dy) + (math.sqrt(2) - 1) * min(dx, dy)

    best = {start: 0.0}
    todo = [(left(start), 0.0, start)]
    while todo:
        _, d, i = heapq.heappop(todo)
        if i == goal:
            return d
        if d > best[i]:
            continue
        x, y = i % w, i // w
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
            nx, ny = x + dx, y + dy
            if not (0 <= nx < w and 0 <= ny < h) or not is_open(ny * w + nx):
                continue
            if dx and dy and not (is_open(y * w + nx) and is_open(ny * w + x)):
                continue
            n = d + (math.sqrt(2) if dx and dy else 1.0)
            j = ny * w + nx
            if n < best.get(j, math.inf):
                best[j] = n
                heapq.heappush(todo, (n + left(j), n, j))
    return None


def read_mesh(path):
    """The mesh reader's steps: materials, vertices (36 bytes), 16-bit indices, face materials."""
    data = read(path)
    pos = 1
    materials = data[0]
    for _ in range(materials):
        for _ in range(3):
            pos = data.index(b"\n", pos) + 1
        pos += 2 + 24 + 1 + 4
    (count,) = struct.unpack_from("<I", data, pos)
    pos += 4
    vertices = [struct.unpack_from("<6fI2f", data, pos + 36 * i) for i in range(count)]
    pos += 36 * count
    (n,) = struct.unpack_from("<I", data, pos)
    indices = struct.unpack_from("<%dH" % n, data, pos + 4)
    pos += 4 + 2 * n
    (faces,) = struct.unpack_from("<I", data, pos)
    attributes = struct.unpack_from("<%dI" % faces, data, pos + 4)
    pos += 4 + 4 * faces
    return materials, vertices, indices, attributes, len(data) - pos


def split(text, sep):
    return [t for t in text.split(sep) if t]


def flood(w, h, is_open, start, box=None):
    """Cells reached from start over cells i with is_open(i), four neighbours a step, inside the
    box (x0, y0, x1, y1) when one is given."""
    x0, y0, x1, y1 = box or (0, 0, w - 1, h - 1)
    seen = bytearray(w * h)
    x, y = start
    todo = collections.deque([y * w + x])
    seen[y * w + x] = 1
    while todo:
        i = todo.popleft()
        x, y = i % w, i // w
        for j, ok in ((i - 1, x > x0), (i + 1, x < x1), (i - w, y > y0), (i + w, y < y1)):
            if ok and not seen[j] and is_open(j):
                seen[j] = 1
                todo.append(j)
    return seen


class StrategicMapTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "tools", "campaign", "cities.csv"), newline="") as f:
            cls.cities = list(csv.DictReader(f))
        cls.config = {}
        with open(os.path.join(ROOT, "defaults", "config.ai")) as f:
            lines = f.readlines()
        for line in lines:
            parts = line.split("\t")
            if len(parts) > 1 and parts[1].startswith('"'):
                cls.config[parts[0]] = parts[1].strip('"')
        cls.w, cls.h, cls.low, cls.high, cls.heights = read_heights("EuropeHeights.hmap")
        cls.zw, cls.zh, cls.zones = read_grid("EuropeZones.bin")
        cls.sw, cls.sh, cls.ship = read_grid("EuropePassShip.bin")
        cls.lw, cls.lh, cls.landgrid = read_grid("EuropePassLand.bin")

    def height_at(self, x, z):
        """The height map's lookup: column and row from the corners, truncated; None without ground."""
        cw = (self.high[0] - self.low[0]) / self.w
        cd = (self.high[2] - self.low[2]) / self.h
        c, r = int((x - self.low[0]) / cw), int((self.high[2] - z) / cd)
        if not (0 <= c < self.w and 0 <= r < self.h):
            return None
        value = self.heights[r * self.w + c]
        return value if value > -20000 else None

    def zone_cell(self, x, z):
        """The zone map's conversion: the grid's size over the map's width and depth."""
        return (int(x * self.zw / abs(self.high[0] - self.low[0])),
                int(-z * self.zh / abs(self.high[2] - self.low[2])))

    def zone_at(self, lat, lon):
        zx, zy = self.zone_cell(*projection.to_map(lat, lon))
        self.assertTrue(0 <= zx < self.zw and 0 <= zy < self.zh, (lat, lon))
        return self.zones[zy * self.zw + zx]

    def test_configuration_names_the_files(self):
        for name in ("ai_slMapName", "ai_slMapMesh", "ai_slPassShipName", "ai_slPassNonShipName", "ai_slZoneMap",
                     "ai_slZoneMapTex"):
            path = game_path(self.config[name])
            if name == "ai_slMapMesh":
                path = path[:-3] + "bin"  # the mesh container reads the binary mesh of a model name
            self.assertTrue(os.path.isfile(path), "%s names %s" % (name, self.config[name]))
        self.assertEqual(os.path.join(MAP, "EuropeHeights.hmap"), game_path(self.config["ai_slMapName"]))

    def test_sizes_agree(self):
        self.assertGreaterEqual((self.w, self.h), (1024, 768))
        for size in ((self.zw, self.zh), (self.sw, self.sh), (self.lw, self.lh)):
            self.assertEqual((self.w, self.h), size)
        self.assertEqual((self.low[0], self.high[2]), (0.0, 0.0))
        self.assertEqual((self.high[0], -self.low[2]), (projection.MAP_WIDTH, projection.MAP_DEPTH))
        self.assertLessEqual(self.low[1], min(self.heights))
        self.assertGreaterEqual(self.high[1], max(self.heights))
        tga = read(os.path.join(MAP, "EuropeZones.tga"))
        idlen, _, kind = tga[0], tga[1], tga[2]
        w, h, bits = struct.unpack_from("<HHB", tga, 12)
        self.assertEqual((kind, w, h), (2, self.zw, self.zh))
        step = bits // 8
        # Rows are stored bottom-up; the zone is the blue byte, stored first.
        for y in range(0, h, 7):
            row = tga[18 + idlen + (h - 1 - y) * w * step:18 + idlen + (h - y) * w * step]
            self.assertEqual(row[0::step], self.zones[y * w:(y + 1) * w], "row %d" % y)

    def test_every_city_stands_on_land_in_its_own_zone(self):
        ids = [c["id"] for c in self.cities]
        self.assertEqual(ids, sorted(ids))
        self.assertLessEqual(len(ids), 255)
        for zone, city in enumerate(self.cities):
            with self.subTest(city=city["id"]):
                self.assertNotRegex(city["id"], r"[^A-Za-z]")
                x, z = projection.to_map(float(city["lat"]), float(city["lon"]))
                height = self.height_at(x, z)
                self.assertIsNotNone(height)
                self.assertGreater(height, 0)
                zx, zy = self.zone_cell(x, z)
                self.assertEqual(self.zones[zy * self.zw + zx], zone)
                self.assertEqual(self.landgrid[zy * self.zw + zx], 0)

    def test_ports_reach_the_open_sea_and_the_seas_are_joined(self):
        reached = flood(self.sw, self.sh, lambda i: self.ship[i] == 0, projection.to_cell(*OPEN_SEA))
        for name, (lat, lon) in SEAS.items():
            x, y = projection.to_cell(lat, lon)
            self.assertTrue(reached[y * self.sw + x], name)
        for city in self.cities:
            if city["port"] == "1":
                x, y = projection.to_cell(float(city["lat"]), float(city["lon"]))
                self.assertEqual(self.ship[y * self.sw + x], 0, city["id"])
                self.assertTrue(reached[y * self.sw + x], city["id"])

    def test_the_straits_stay_open_in_the_heights(self):
        sea = flood(self.w, self.h, lambda i: self.heights[i] < 0, projection.to_cell(*OPEN_SEA))
        for name, (lat, lon) in SEAS.items():
            x, y = projection.to_cell(lat, lon)
            self.assertTrue(sea[y * self.w + x], name)
        # Straits that the seas above do not prove: water runs through from one end to the other.
        for name, (a, b) in STRAITS.items():
            (ax, ay), (bx, by) = projection.to_cell(*a), projection.to_cell(*b)
            box = (min(ax, bx) - 3, min(ay, by) - 3, max(ax, bx) + 3, max(ay, by) + 3)
            self.assertLess(self.heights[ay * self.w + ax], 0, name)
            self.assertTrue(flood(self.w, self.h, lambda i: self.heights[i] < 0, (ax, ay), box)[by * self.w + bx], name)

    def test_the_waters_are_those_of_1914(self):
        state = {zone: c["state"] for zone, c in enumerate(self.cities)}
        for name, (lat, lon) in WATER_OF_1914.items():
            x, y = projection.to_cell(lat, lon)
            self.assertLess(self.heights[y * self.w + x], 0, name)
            self.assertEqual(self.ship[y * self.sw + x], 0, name)
        for name, (lat, lon, expected) in LAND_OF_1914.items():
            x, y = projection.to_cell(lat, lon)
            self.assertGreater(self.heights[y * self.w + x], 0, name)
            self.assertEqual(state.get(self.zone_at(lat, lon)), expected, name)

    def test_the_canals_are_open_to_ships_and_bridged_for_armies(self):
        for name, (a, b) in CANALS.items():
            (ax, ay), (bx, by) = projection.to_cell(*a), projection.to_cell(*b)
            box = (min(ax, bx) - 3, min(ay, by) - 3, max(ax, bx) + 3, max(ay, by) + 3)
            self.assertTrue(flood(self.sw, self.sh, lambda i: self.ship[i] == 0, (ax, ay), box)[by * self.sw + bx],
                            name)
            # Land runs across the canal's middle: no cell of its way is water for armies.
            mid = ((ax + bx) // 2, (ay + by) // 2)
            cut = [i for i in range(self.sw * self.sh) if self.ship[i] == 0 and self.landgrid[i] == 0
                   and abs(i % self.sw - mid[0]) <= 3 and abs(i // self.sw - mid[1]) <= 3]
            self.assertTrue(cut, name)

    def test_zones_follow_the_borders_of_1914(self):
        state = {zone: c["state"] for zone, c in enumerate(self.cities)}
        for name, lat, lon, expected in SAMPLE_POINTS:
            with self.subTest(place=name):
                self.assertEqual(state.get(self.zone_at(lat, lon)), expected)

    def test_zones_are_split_along_land(self):
        # A zone is one piece of land, or a few where islands belong to it: no zone of a
        # mainland city takes a second mainland across the sea (Apulia from Albania).
        self.assertEqual(self.zone_at(40.6, 17.9), self.zone_at(40.46, 17.25))  # Brindisi with Taranto
        self.assertNotEqual(self.zone_at(40.6, 17.9), [c["id"] for c in self.cities].index("Durazzo"))
        water = sum(1 for i in range(0, self.zw * self.zh) if self.zones[i] != NO_ZONE and self.heights[i] < 0)
        self.assertEqual(water, 0)

    def route_cells(self, route):
        """A route's points in cells, its two ends at the centres of their cells."""
        cw, cd = projection.MAP_WIDTH / self.sw, projection.MAP_DEPTH / self.sh
        cells = [(x / cw, -z / cd) for x, _, z in route]
        for k in (0, -1):
            cells[k] = (int(cells[k][0]) + 0.5, int(cells[k][1]) + 0.5)
        return cells

    def test_every_pair_of_ports_has_its_shortest_sea_route(self):
        routes = read_sea_routes(len(self.cities))
        ids = [c["id"] for c in self.cities]
        ports = [i for i, c in enumerate(self.cities) if c["port"] == "1"]
        missing = [(ids[i], ids[j]) for i in ports for j in ports if i != j and (i, j) not in routes]
        self.assertEqual(missing, [])
        is_open = lambda i: self.ship[i] == 0  # noqa: E731
        for a, b in (("London", "LeHavre"), ("Marseille", "Constantinople"), ("Petrograd", "Kiel")):
            for i, j in ((ids.index(a), ids.index(b)), (ids.index(b), ids.index(a))):
                with self.subTest(route=(ids[i], ids[j])):
                    cells = self.route_cells(routes[(i, j)])
                    (sx, sy), (gx, gy) = cells[0], cells[-1]
                    grid = shortest_on_grid(self.sw, self.sh, is_open, int(sy) * self.sw + int(sx),
                                            int(gy) * self.sw + int(gx))
                    length = sum(math.dist(p, q) for p, q in zip(cells, cells[1:]))
                    # Straight legs between corners may be shorter than steps along the grid,
                    # by no more than the octile step's excess over a straight line.
                    self.assertLessEqual(length, grid * 1.02)
                    self.assertGreaterEqual(length, grid / 1.0824)

    def test_the_canals_shorten_the_sea_routes(self):
        routes = read_sea_routes(len(self.cities))
        ids = [c["id"] for c in self.cities]
        for (a, b), longest in CANAL_ROUTES.items():
            for i, j in ((ids.index(a), ids.index(b)), (ids.index(b), ids.index(a))):
                cells = self.route_cells(routes[(i, j)])
                km = sum(math.dist(p, q) for p, q in zip(cells, cells[1:])) * projection.KM_PER_CELL
                self.assertLess(km, longest, (ids[i], ids[j]))

    def land_pieces(self):
        """The piece of land of every cell (eight neighbours a step, as zones spread), 0 on water."""
        w, h = self.zw, self.zh
        piece = [0] * (w * h)
        count = 0
        for start in range(w * h):
            if piece[start] or self.heights[start] <= 0:
                continue
            count += 1
            piece[start] = count
            todo = [start]
            while todo:
                i = todo.pop()
                x, y = i % w, i // w
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = x + dx, y + dy
                        j = ny * w + nx
                        if 0 <= nx < w and 0 <= ny < h and not piece[j] and self.heights[j] > 0:
                            piece[j] = count
                            todo.append(j)
        return piece

    def test_land_of_a_state_has_a_zone_on_its_own_shore(self):
        cell = projection.UNITS_PER_CELL
        for i in range(self.zw * self.zh):
            if self.heights[i] > 0 and self.zones[i] == NO_ZONE:
                lat, lon = projection.to_lat_lon((i % self.zw + 0.5) * cell, -(i // self.zw + 0.5) * cell)
                self.assertTrue(any(s <= lat <= n and w <= lon <= e for s, n, w, e in LAND_OF_NO_STATE.values()),
                                "land at %.2f %.2f has no zone" % (lat, lon))
        piece = self.land_pieces()
        city_piece = [piece[zy * self.zw + zx] for zx, zy in
                      (self.zone_cell(*projection.to_map(float(c["lat"]), float(c["lon"]))) for c in self.cities)]
        with_city = set(city_piece)
        with_city_of_state = {(p, c["state"]) for p, c in zip(city_piece, self.cities)}
        zones_of_piece = collections.defaultdict(set)
        for i in range(self.zw * self.zh):
            if piece[i] and self.zones[i] != NO_ZONE:
                zones_of_piece[piece[i]].add(self.zones[i])
        for p, zones in sorted(zones_of_piece.items()):
            # A state's land on an island without a city lies whole in one zone; no zone reaches
            # over the sea onto land where cities of its state are (Cyrenaica from Rhodes).
            if p not in with_city:
                states = [self.cities[z]["state"] for z in zones]
                self.assertEqual(len(states), len(set(states)), [self.cities[z]["id"] for z in zones])
            for zone in zones:
                self.assertTrue(city_piece[zone] == p or (p, self.cities[zone]["state"]) not in with_city_of_state,
                                "%s reaches across the sea" % self.cities[zone]["id"])

    def test_no_state_leaves_a_pocket_in_another(self):
        # Pockets of a few cells come from lines drawn a little off a river (the Sava, the
        # Maritsa) or a coast: a piece of three cells or fewer of one state's zones, with no city,
        # must not touch another state's land.
        w, h = self.zw, self.zh
        state = [self.cities[self.zones[i]]["state"] if self.heights[i] > 0 and self.zones[i] != NO_ZONE else None
                 for i in range(w * h)]
        cities = {zy * w + zx for zx, zy in
                  (self.zone_cell(*projection.to_map(float(c["lat"]), float(c["lon"]))) for c in self.cities)}
        seen = bytearray(w * h)
        for start in range(w * h):
            if state[start] is None or seen[start]:
                continue
            piece, others = [start], set()
            seen[start] = 1
            for i in piece:
                x, y = i % w, i // w
                for j in (i + dy * w + dx for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                          if 0 <= x + dx < w and 0 <= y + dy < h):
                    if state[j] == state[i] and not seen[j]:
                        seen[j] = 1
                        piece.append(j)
                    elif state[j] is not None and state[j] != state[i]:
                        others.add(state[j])
            if len(piece) <= 3 and not cities & set(piece):
                lat, lon = projection.to_lat_lon((start % w + 0.5) * projection.UNITS_PER_CELL,
                                                 -(start // w + 0.5) * projection.UNITS_PER_CELL)
                self.assertFalse(others, "%s pocket at %.2f %.2f" % (state[start], lat, lon))

    def test_map_mesh_reads(self):
        materials, vertices, indices, attributes, rest = read_mesh(os.path.join(MAP, "EuropeMap.bin"))
        self.assertEqual(materials, 1)
        self.assertLessEqual(len(vertices), 65536)
        self.assertEqual(len(indices) % 3, 0)
        self.assertLess(max(indices), len(vertices))
        self.assertEqual(len(attributes), len(indices) // 3)
        self.assertEqual(rest, 24)
        xs = [v[0] for v in vertices]
        zs = [v[2] for v in vertices]
        self.assertEqual((min(xs), max(xs)), (0.0, projection.MAP_WIDTH))
        self.assertEqual((min(zs), max(zs)), (0.0, projection.MAP_DEPTH))
        data = read(os.path.join(MAP, "EuropeMap.bin"))
        self.assertTrue(data[1:].startswith(b"EuropeMap\nEuropeMap.dds\n"))

    def test_textures_read(self):
        names = ["EuropeMap.dds"] + [os.path.join("Water", "water%02d.dds" % k) for k in range(1, 24)]
        for name in names + [os.path.join("Water", "Trial_2.dds")]:
            with self.subTest(texture=name):
                data = read(os.path.join(MAP, name))
                self.assertEqual(data[:4], b"DDS ")
                size, _, h, w, _, _, levels = struct.unpack_from("<7I", data, 4)
                flags, fourcc = struct.unpack_from("<I4s", data, 80)
                self.assertEqual((size, struct.unpack_from("<I", data, 76)[0]), (124, 32))
                total = 0
                for level in range(max(levels, 1)):
                    lw, lh = max(1, w >> level), max(1, h >> level)
                    total += ((lw + 3) // 4) * ((lh + 3) // 4) * 8 if flags & 4 else lw * lh * 4
                self.assertGreaterEqual(len(data) - 128, total)
        tga = read(os.path.join(MAP, "politic_mm.tga"))
        self.assertEqual(struct.unpack_from("<HHB", tga, 12), (256, 256, 32))

    def test_every_nation_has_its_border_textures(self):
        with open(os.path.join(ROOT, "tools", "campaign", "nations.csv"), newline="") as f:
            nations = [n["id"] for n in csv.DictReader(f)]
        self.assertTrue({c["nation"] for c in self.cities} <= set(nations))
        for nation in nations:
            for name in ("Border%s.dds" % nation, "Border%s_Single.dds" % nation):
                data = read(os.path.join(MAP, "BorderTextures", name))
                self.assertEqual(data[:4], b"DDS ", name)

    def test_border_list_names_a_side_for_every_pair_of_neighbours(self):
        root = ET.parse(os.path.join(MAP, "StrategicBorders.dat")).getroot().find("object")
        names = [child.get("name") for child in root]
        ids = {c["id"] for c in self.cities}
        sides, shared = set(), set()
        for name in names:
            with self.subTest(mesh=name):
                path = os.path.join(MAP, "Borders", name[:-3] + "bin")
                materials, vertices, indices, attributes, _ = read_mesh(path)
                self.assertLess(max(indices), len(vertices))
                stem = name.split(".")[0]
                by0, by1, by2 = split(stem, "0"), split(stem, "1"), split(stem, "2")
                if len(by0) == 2:
                    self.assertTrue(set(by0) <= ids)
                    sides.add(tuple(by0))
                elif len(by1) >= 2:
                    self.assertEqual(len(by0), 1)
                    self.assertTrue(set(by1) <= ids)
                    shared.add(tuple(sorted(by1)))
                else:
                    self.assertEqual((len(by0), len(by1)), (1, 1))
                    self.assertIn(by2[0], ids)
        # Zones that touch in the grid are neighbours, with both sides and a shared line.
        touching = set()
        for y in range(self.zh):
            for x in range(self.zw):
                a = self.zones[y * self.zw + x]
                for b in ((self.zones[y * self.zw + x + 1],) if x + 1 < self.zw else ()) + \
                         ((self.zones[(y + 1) * self.zw + x],) if y + 1 < self.zh else ()):
                    if a != b and a != NO_ZONE and b != NO_ZONE:
                        touching.add((min(a, b), max(a, b)))
        for a, b in sorted(touching):
            pa, pb = self.cities[a]["id"], self.cities[b]["id"]
            self.assertIn((pa, pb), sides)
            self.assertIn((pb, pa), sides)
            self.assertIn(tuple(sorted((pa, pb))), shared)
        self.assertEqual(len(sides), 2 * len(touching))


if __name__ == "__main__":
    unittest.main()
