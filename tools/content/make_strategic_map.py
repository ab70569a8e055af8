#!/usr/bin/python3
"""Makes the strategic map of Europe, July 1914, in Data/StrategicMap.

    tools/content/install-inputs.sh        (once: the geographic inputs)
    tools/content/make_strategic_map.py [--out FOLDER] [--previews FOLDER]

Reads the cities of the campaign (tools/campaign/cities.csv, sorted by id:
a city's row is its zone number), the land, countries, lakes, rivers and
relief named in geodata.py, and europe1914.py. Writes, all on one grid of
1024 x 768 cells of 8 world units (5.12 km) in the projection of
projection.py:

EuropeHeights.hmap   height map: int32 width, height; float32 minimum and
                     maximum corners (x, y, z); float32 heights, row 0 north.
                     Land is at least 10 (above the water plane at 9), sea
                     below 0; relief exaggerated about thirteen times.
EuropeZones.bin      zone grid: int32 width, height; a byte a cell, the zone
                     number (the city's row), 255 outside every zone.
EuropeZones.tga      the same zones in the blue byte of a 24-bit TGA.
EuropePassShip.bin   ship grid: int32 width, height; a byte a cell, 0 open.
EuropePassLand.bin   land grid, the same layout.
EuropeMap.bin        map mesh (the model "EuropeMap.obj") with its texture
EuropeMap.dds        (DXT1, 2048 x 1536, with mip levels).
StrategicBorders.dat the border meshes in Borders/: for neighbouring zones A
                     and B, "A0B" and "B0A" (each zone's side) and "A1B"
                     (the single line of one owner); "A2" where a zone
                     meets land of no zone.
politic_mm.tga       the mini-map's picture: 256 x 256, the map in the
                     top-left 172 x 172.
BorderTextures/      "Border" + nation + ".dds" and "Border" + nation +
                     "_Single.dds" for every nation of tools/campaign/nations.csv.
Water/water01.dds .. water23.dds  the frames of the water plane (64 x 64,
                     tiled ten times across the map), and Trial_2.dds, its
                     mask over the whole map (512 x 384, clear over land).

The output is the same bytes on every run. SeaPathTable.spt is made from
these files by the game's code (tools/strategic/make_sea_path_table).
"""
import argparse
import csv
import math
import os
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw
from scipy import ndimage
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import dijkstra
from scipy.spatial import cKDTree
from shapely.geometry import LineString, Point, Polygon, box

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)
import europe1914  # noqa: E402
import geodata  # noqa: E402
import projection  # noqa: E402
import strategic_files as files  # noqa: E402

W, H = projection.GRID_WIDTH, projection.GRID_HEIGHT
CELL = projection.UNITS_PER_CELL
NO_ZONE = 255
LAND_FLOOR = 10.0          # lowest land, above the water plane at 9
LAND_UNITS_PER_M = 0.02    # relief: about 13 times the map's horizontal scale
SEA_TOP = -5.0
SEA_UNITS_PER_M = 0.003
MESH_QUADS = (192, 144)    # map mesh: 193 x 145 vertices, under the 16-bit index limit
TEXTURE_SIZE = (2048, 1536)
BORDER_SIDE_WIDTH = 3.0    # world units of one zone's side of a border
BORDER_SHARED_WIDTH = 4.0
BORDER_LIFT = 1.5
OPEN_SEA_POINT = (45.0, -12.0)  # lat, lon in the Atlantic: the sea every port must reach


def cell_xy(lon, lat):
    """Fractional cell coordinates (column, row) of longitude and latitude."""
    x, z = projection.to_map(lat, lon)
    return x / CELL, -z / CELL


def read_cities(path):
    rows = list(csv.DictReader(open(path, newline="")))
    ids = [r["id"] for r in rows]
    if ids != sorted(ids) or len(set(ids)) != len(ids) or len(ids) > 255:
        sys.exit("%s: ids must be unique, at most 255 and sorted" % path)
    for r in rows:
        r["lat"], r["lon"] = float(r["lat"]), float(r["lon"])
        x, z = projection.to_map(r["lat"], r["lon"])
        r["cell"] = (int(x / CELL), int(-z / CELL))
        r["port"] = r["port"] == "1"
    return rows


# ---------------------------------------------------------------- rasters

def fill_polygons(draw, polygons, value, scale):
    clip = box(*geodata.CLIP)
    for p in polygons:
        c = p.intersection(clip)
        for q in getattr(c, "geoms", [c]):
            if q.is_empty or q.geom_type != "Polygon":
                continue
            x, y = cell_xy(*np.asarray(q.exterior.coords).T)
            draw.polygon(list(zip(x * scale, y * scale)), fill=value)
            for hole in q.interiors:
                hx, hy = cell_xy(*np.asarray(hole.coords).T)
                draw.polygon(list(zip(hx * scale, hy * scale)), fill=0)


def coverage(polygons, scale=1, supersample=2):
    """Share of every cell (at scale times the grid) that the polygons cover, 0 to 1."""
    s = scale * supersample
    img = Image.new("L", (W * s, H * s), 0)
    fill_polygons(ImageDraw.Draw(img), polygons, 255, s)
    a = np.asarray(img, np.float32) / 255.0
    return a.reshape(H * scale, supersample, W * scale, supersample).mean(axis=(1, 3))


def draw_lines(size, scale, lines, major_width=1):
    """Rivers drawn into a picture: 255 on the major ones (drawn major_width wide), 160 on the rest."""
    img = Image.new("L", size, 0)
    d = ImageDraw.Draw(img)
    for lon, lat, level in sorted(lines, key=lambda line: -line[2]):
        x, y = cell_xy(lon, lat)
        major = level == 1
        d.line(list(zip(x * scale, y * scale)), fill=255 if major else 160, width=major_width if major else 1)
    return np.asarray(img)


def state_grid(countries, land, known):
    """State index (1 + index into states) of every land cell in July 1914; 0 for none. A border
    line over a state not in `known` (the cities' states), over no country of the data, or whose
    outline crosses itself is refused."""
    states = sorted(set(v for v in europe1914.COUNTRY_STATE.values() if v)
                    | set(line[0] for line in europe1914.BORDER_LINES))
    names = sorted(set(n for n, _ in countries))
    country_img = Image.new("I", (W, H), 0)
    d = ImageDraw.Draw(country_img)
    for name, polys in sorted(countries, key=lambda c: c[0]):
        fill_polygons(d, polys, names.index(name) + 1, 1)
    country = np.asarray(country_img, np.int32)
    # Land the country outlines miss by a cell or two (coasts drawn apart) takes the nearest country.
    dist, (iy, ix) = ndimage.distance_transform_edt(country == 0, return_indices=True)
    country = np.where(land & (country == 0) & (dist <= 3), country[iy, ix], country)
    lookup = np.zeros(len(names) + 1, np.int32)
    for i, name in enumerate(names):
        s = europe1914.COUNTRY_STATE.get(name)
        lookup[i + 1] = states.index(s) + 1 if s else 0
    state = lookup[country]
    for k, (to_state, from_countries, outline) in enumerate(europe1914.BORDER_LINES):
        line = "border line %d (%s over %s)" % (k + 1, to_state, ", ".join(from_countries))
        if to_state not in known:
            sys.exit("%s: no state %s in July 1914" % (line, to_state))
        if not any(n in names for n in from_countries):
            sys.exit("%s: the country data names none of these countries" % line)
        if not Polygon(outline).is_valid:
            sys.exit("%s: the outline crosses itself" % line)
    for to_state, from_countries, outline in europe1914.BORDER_LINES:
        img = Image.new("L", (W, H), 0)
        x, y = cell_xy(*np.asarray(outline, float).T)
        ImageDraw.Draw(img).polygon(list(zip(x, y)), fill=1)
        inside = np.asarray(img, bool)
        codes = [names.index(n) + 1 for n in from_countries if n in names]
        state[inside & np.isin(country, codes)] = states.index(to_state) + 1
    return np.where(land, state, 0), states


# ---------------------------------------------------------------- paths on the grid

def cheapest_path(cost, start, goal_mask, window):
    """4-connected cheapest path of cells from start (x, y) to any goal cell within a window;
    the cost of a path is the sum of the costs of the cells it enters (inf: closed)."""
    x0, y0 = max(0, start[0] - window), max(0, start[1] - window)
    x1, y1 = min(W, start[0] + window + 1), min(H, start[1] + window + 1)
    c = cost[y0:y1, x0:x1]
    h, w = c.shape
    idx = np.arange(h * w).reshape(h, w)
    rows, cols, wts = [], [], []
    for a, b in ((idx[:, :-1], idx[:, 1:]), (idx[:-1, :], idx[1:, :])):
        for p, q in ((a, b), (b, a)):
            wq = c.ravel()[q.ravel()]
            ok = np.isfinite(wq)
            rows.append(p.ravel()[ok]); cols.append(q.ravel()[ok]); wts.append(wq[ok])
    g = coo_matrix((np.concatenate(wts), (np.concatenate(rows), np.concatenate(cols))), shape=(h * w, h * w)).tocsr()
    src = idx[start[1] - y0, start[0] - x0]
    dist, pred = dijkstra(g, indices=src, return_predecessors=True)
    goals = np.flatnonzero(goal_mask[y0:y1, x0:x1].ravel() & np.isfinite(dist))
    if len(goals) == 0:
        return None
    node = goals[np.argmin(dist[goals])]
    path = []
    while node >= 0:
        path.append((x0 + node % w, y0 + node // w))
        node = pred[node]
    return path[::-1]


def carve_lines(land, keep, lines):
    """The cells of the cheapest 4-connected way between the points of each line."""
    cost = np.where(land, 3.0, 1.0)
    cost[keep] = np.inf
    carved = np.zeros_like(land)
    for name in sorted(lines):
        pts = [tuple(int(v) for v in cell_xy(lon, lat)) for lon, lat in lines[name]]
        for a, b in zip(pts[:-1], pts[1:]):
            goal = np.zeros_like(land)
            goal[b[1], b[0]] = True
            path = cheapest_path(cost, a, goal, 16)
            if path is None:
                sys.exit("strait or canal %s cannot be carved" % name)
            for x, y in path:
                carved[y, x] = True
    return carved


def open_sea_of(ship_open):
    """Cells of the open sea: the 4-connected water around the Atlantic point."""
    labels, _ = ndimage.label(ship_open)
    x, y = (int(v) for v in cell_xy(OPEN_SEA_POINT[1], OPEN_SEA_POINT[0]))
    return labels == labels[y, x]


def open_ports(cities, land, land_share, rivers, canals):
    """Ship grid with the canals and every port's cell open, each port joined to the open sea by
    a channel that follows water, estuaries and fjords narrower than a cell, and rivers; land
    grid with the ports open."""
    ship_open = ~land | canals
    for c in cities:
        if c["port"]:
            ship_open[c["cell"][1], c["cell"][0]] = True
    sea = open_sea_of(ship_open)
    wet = (rivers > 0) | (land_share < 0.97)
    cost = np.where(land, np.where(wet, 2.0, 12.0), 1.0)
    channels = []
    for c in cities:
        if not c["port"] or sea[c["cell"][1], c["cell"][0]]:
            continue
        path = cheapest_path(cost, c["cell"], sea, 90)
        if path is None:
            sys.exit("port %s finds no way to the open sea" % c["id"])
        for x, y in path:
            ship_open[y, x] = True
        channels.append((c["id"], len(path)))
    land_open = land.copy()
    for c in cities:
        land_open[c["cell"][1], c["cell"][0]] = True
    return ship_open, land_open, channels


def waters_of_1914(lakes):
    """The inland water of 1914: the lakes less the later reservoirs, with the Zuiderzee; and the
    waterways drawn on the map besides (the canals and the straits the land data closes, a
    canal's width wide)."""
    kept = list(lakes)
    for name, (lon, lat) in sorted(europe1914.RESERVOIRS.items()):
        inside = [p for p in kept if p.contains(Point(lon, lat))]
        if not inside:
            sys.exit("reservoir %s: no lake of the lake data holds %.2f %.2f" % (name, lon, lat))
        kept = [p for p in kept if all(p is not q for q in inside)]
    for name, outline in sorted(europe1914.WATERS.items()):
        water = Polygon(outline)
        if not water.is_valid:
            sys.exit("water %s: the outline crosses itself" % name)
        kept.append(water)
    width = europe1914.CANAL_WIDTH_KM / 111.0
    lines = dict(europe1914.CANALS, **{name: europe1914.STRAITS[name] for name in europe1914.DRAWN_STRAITS})
    drawn = [LineString(lines[name]).buffer(width / 2, cap_style=2) for name in sorted(lines)]
    return kept, drawn


# ---------------------------------------------------------------- zones

def make_zones(cities, land, state, states):
    """Zone number of every cell: each land cell goes to the city of its own state nearest along
    land of that state; land that no city of its state reaches over land takes the state's
    nearest city within reach; the rest has no zone."""
    zones = np.full((H, W), NO_ZONE, np.uint8)
    node = np.full((H, W), -1, np.int64)
    node[land] = np.arange(int(land.sum()))
    rows, cols, wts = [], [], []
    for dy, dx, wgt in ((0, 1, 1.0), (1, 0, 1.0), (1, 1, math.sqrt(2)), (1, -1, math.sqrt(2))):
        a = node[0:H - dy, max(0, -dx):W - max(0, dx)]
        b = node[dy:H, max(0, dx):W - max(0, -dx)]
        sa = state[0:H - dy, max(0, -dx):W - max(0, dx)]
        sb = state[dy:H, max(0, dx):W - max(0, -dx)]
        ok = (a >= 0) & (b >= 0) & (sa == sb) & (sa > 0)
        rows.append(a[ok]); cols.append(b[ok]); wts.append(np.full(int(ok.sum()), wgt))
    n = int(land.sum())
    graph = coo_matrix((np.concatenate(wts), (np.concatenate(rows), np.concatenate(cols))), shape=(n, n)).tocsr()
    sources = np.array([node[c["cell"][1], c["cell"][0]] for c in cities])
    _, _, nearest = dijkstra(graph, directed=False, indices=sources, min_only=True, return_predecessors=True)
    zone_of_source = {int(s): i for i, s in enumerate(sources)}
    ly, lx = np.nonzero(land)
    reached = nearest >= 0
    zones[ly[reached], lx[reached]] = [zone_of_source[int(s)] for s in nearest[reached]]
    reach = europe1914.ISLAND_REACH_KM / projection.KM_PER_CELL
    for k, name in enumerate(states):
        mine = [i for i, c in enumerate(cities) if c["state"] == name]
        lost = (~reached) & (state[ly, lx] == k + 1)
        if not mine or not lost.any():
            continue
        tree = cKDTree(np.array([cities[i]["cell"] for i in mine], float) + 0.5)
        # An island goes whole to the city nearest to any of its shores.
        mask = np.zeros((H, W), bool)
        mask[ly[lost], lx[lost]] = True
        pieces, count = ndimage.label(mask, structure=np.ones((3, 3)))
        d, j = tree.query(np.column_stack([lx[lost] + 0.5, ly[lost] + 0.5]))
        piece = pieces[ly[lost], lx[lost]]
        for p in range(1, count + 1):
            at = piece == p
            best = int(np.argmin(d[at]))
            if d[at][best] <= reach:
                zones[ly[lost][at], lx[lost][at]] = mine[int(j[at][best])]
    return zones


# ---------------------------------------------------------------- heights and mesh

def heights_of(metres, land):
    up = LAND_FLOOR + np.maximum(metres, 0.0) * LAND_UNITS_PER_M
    down = SEA_TOP + np.minimum(metres, 0.0) * SEA_UNITS_PER_M
    return np.where(land, up, np.minimum(down, SEA_TOP)).astype(np.float32)


def mesh_heights(heights):
    """Heights of the map mesh's vertices: the grid sampled at the vertices, smoothed a little."""
    qx, qy = MESH_QUADS
    gx = np.linspace(0, W, qx + 1) - 0.5
    gy = np.linspace(0, H, qy + 1) - 0.5
    Y, X = np.meshgrid(gy, gx, indexing="ij")
    smooth = ndimage.uniform_filter(heights, 3, mode="nearest")
    return ndimage.map_coordinates(smooth, [Y, X], order=1, mode="nearest")


def map_mesh(vh):
    qx, qy = MESH_QUADS
    sx, sz = projection.MAP_WIDTH / qx, projection.MAP_DEPTH / qy
    gz, gx = np.gradient(vh, sz, sx)
    normals = np.stack([-gx, np.ones_like(vh), -gz], -1)
    normals /= np.linalg.norm(normals, axis=-1, keepdims=True)
    j, i = np.mgrid[0:qy + 1, 0:qx + 1]
    vertices = [(float(i[r, c] * sx), float(vh[r, c]), float(j[r, c] * sz), *map(float, normals[r, c]),
                 0xFFFFFFFF, float(c / qx), float(r / qy))
                for r in range(qy + 1) for c in range(qx + 1)]
    indices = []
    for r in range(qy):
        for c in range(qx):
            a = r * (qx + 1) + c
            b, d, e = a + 1, a + qx + 1, a + qx + 2
            indices += [a, d, b, b, d, e]
    return files.mesh_bytes("EuropeMap", "EuropeMap.dds", vertices, indices)


def mesh_height_at(vh, x, zf):
    """Height of the map mesh's surface at world x and south distance zf: the plane of the
    triangle of its quad the point lies in (each quad is cut from its north-east corner to its
    south-west one)."""
    qx, qy = MESH_QUADS
    fx = np.clip(np.asarray(x, float) / projection.MAP_WIDTH * qx, 0, qx - 1e-6)
    fy = np.clip(np.asarray(zf, float) / projection.MAP_DEPTH * qy, 0, qy - 1e-6)
    c, r = fx.astype(int), fy.astype(int)
    u, v = fx - c, fy - r
    a, b, d, e = vh[r, c], vh[r, c + 1], vh[r + 1, c], vh[r + 1, c + 1]
    first = u + v <= 1
    return np.where(first, a + (b - a) * u + (d - a) * v, e + (d - e) * (1 - u) + (b - e) * (1 - v))


# ---------------------------------------------------------------- borders

def boundary_segments(zones, land):
    """Unit cell edges (grid point, grid point) between zones a < b, keyed (a, b), and those of
    each zone a facing land of no zone, keyed (a, NO_ZONE)."""
    out = {}
    # Pairs of cells side by side (the edge between them runs down) and one above the other.
    for here, there, edge in (((slice(None), slice(0, -1)), (slice(None), slice(1, None)), ((1, 0), (1, 1))),
                              ((slice(0, -1), slice(None)), (slice(1, None), slice(None)), ((0, 1), (1, 1)))):
        a, b = zones[here], zones[there]
        other_land = np.where(a == NO_ZONE, land[here], land[there])
        ys, xs = np.nonzero((a != b) & ((a != NO_ZONE) | (b != NO_ZONE)))
        for y, x in zip(ys, xs):
            za, zb = int(a[y, x]), int(b[y, x])
            p = (x + edge[0][0], y + edge[0][1])
            q = (x + edge[1][0], y + edge[1][1])
            if NO_ZONE in (za, zb):
                if other_land[y, x]:
                    out.setdefault((min(za, zb), NO_ZONE), []).append((p, q))
            else:
                out.setdefault((min(za, zb), max(za, zb)), []).append((p, q))
    return out


def chain(edges):
    """Joins unit edges into polylines of grid points."""
    links = {}
    for p, q in edges:
        links.setdefault(p, []).append(q)
        links.setdefault(q, []).append(p)
    used = set()
    lines = []
    # Start at the ends (points with one link) first, then close the loops.
    starts = sorted(p for p, qs in links.items() if len(qs) != 2) + sorted(links)
    for s in starts:
        for q in sorted(links[s]):
            if (s, q) in used:
                continue
            line = [s]
            prev, cur = s, q
            used.add((s, q)); used.add((q, s))
            line.append(cur)
            while len(links[cur]) == 2:
                nxt = links[cur][0] if links[cur][1] == prev else links[cur][1]
                if (cur, nxt) in used:
                    break
                used.add((cur, nxt)); used.add((nxt, cur))
                prev, cur = cur, nxt
                line.append(cur)
            lines.append(line)
    return lines


def smooth_line(points):
    """Chaikin-smoothed, simplified polyline in cell units."""
    p = np.asarray(points, float)
    closed = len(p) > 3 and tuple(p[0]) == tuple(p[-1])
    for _ in range(2):
        if len(p) < 3:
            break
        q = 0.75 * p[:-1] + 0.25 * p[1:]
        r = 0.25 * p[:-1] + 0.75 * p[1:]
        mid = np.empty((2 * len(q), 2))
        mid[0::2], mid[1::2] = q, r
        p = mid if closed else np.vstack([p[:1], mid, p[-1:]])
        if closed:
            p = np.vstack([p, p[:1]])
    p = np.asarray(LineString(p).simplify(0.35, preserve_topology=False).coords)
    # No piece longer than three cells, so the strip follows the ground between its points.
    out = [p[:1]]
    for a, b in zip(p[:-1], p[1:]):
        k = max(1, int(np.ceil(np.linalg.norm(b - a) / 3.0)))
        out.append(a + (b - a) * (np.arange(1, k + 1)[:, None] / k))
    return np.vstack(out)


def ribbon(line, zones, zone, width, vh, centred):
    """Vertices and triangles of a strip along a line (cell units), either into `zone`'s side
    (the side the zone lies on) or centred on the line."""
    n = len(line)
    d = np.gradient(line, axis=0) if n > 2 else np.repeat(line[1:] - line[:1], n, 0)
    d /= np.maximum(np.linalg.norm(d, axis=1, keepdims=True), 1e-9)
    normal = np.column_stack([-d[:, 1], d[:, 0]])
    if not centred:
        # Which side the zone lies on, by a majority of samples half a cell off the line.
        probe = line + normal * 0.5
        px = np.clip(probe[:, 0].astype(int), 0, W - 1)
        py = np.clip(probe[:, 1].astype(int), 0, H - 1)
        if np.mean(zones[py, px] == zone) < 0.5:
            normal = -normal
        inner, outer = line, line + normal * (width / CELL)
    else:
        inner, outer = line - normal * (width / CELL / 2), line + normal * (width / CELL / 2)
    length = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(line, axis=0), axis=1))]) * CELL
    pts = np.stack([inner, outer], 1).reshape(-1, 2) * CELL
    ys = np.maximum(mesh_height_at(vh, pts[:, 0], pts[:, 1]) + BORDER_LIFT, LAND_FLOOR)
    vertices = [(float(pts[i, 0]), float(ys[i]), float(pts[i, 1]), 0.0, 1.0, 0.0, 0xFFFFFFFF,
                 float(length[i // 2] / 16.0), float(i % 2)) for i in range(2 * n)]
    triangles = []
    for k in range(n - 1):
        a = 2 * k
        triangles += [a, a + 2, a + 1, a + 1, a + 2, a + 3]
    return vertices, triangles


def border_meshes(zones, land, cities, vh):
    """{file name: mesh bytes} of every border segment."""
    names = [c["id"] for c in cities]
    out = {}
    for (a, b), edges in sorted(boundary_segments(zones, land).items()):
        lines = [smooth_line(line) for line in chain(edges)]
        lines = [line for line in lines if len(line) >= 2]
        if not lines:
            continue
        if b == NO_ZONE:
            parts = [(names[a] + "2", a, BORDER_SIDE_WIDTH, False)]
        else:
            parts = [(names[a] + "0" + names[b], a, BORDER_SIDE_WIDTH, False),
                     (names[b] + "0" + names[a], b, BORDER_SIDE_WIDTH, False),
                     (names[a] + "1" + names[b], a, BORDER_SHARED_WIDTH, True)]
        for stem, zone, width, centred in parts:
            vertices, indices = [], []
            for line in lines:
                v, t = ribbon(line, zones, zone, width, vh, centred)
                indices += [i + len(vertices) for i in t]
                vertices += v
            out[stem + ".obj"] = files.mesh_bytes(stem, "", vertices, indices)
    return out


def border_textures(path):
    """{file name: A8R8G8B8 pixels} of the border textures of every nation of tools/campaign/
    nations.csv: "Border" + id + ".dds" for a zone's own side of a border (u along the line,
    v from the line, 0, into the zone, 1: a solid band fading inwards) and "Border" + id +
    "_Single.dds" for the line between two zones of one owner (v across it: a light dashed line)."""
    out = {}
    n = 32
    v = (np.arange(n) + 0.5) / n
    u = (np.arange(n) + 0.5) / n
    with open(path, newline="") as f:
        nations = list(csv.DictReader(f))
    for nation in nations:
        rgb = np.array([int(nation["colour"][k:k + 2], 16) for k in (0, 2, 4)], float)
        side = np.zeros((n, n, 4))
        alpha = np.where(v < 0.4, 1.0, np.clip((1.0 - v) / 0.6, 0, 1) ** 1.5)
        side[..., 0] = (alpha * 255)[:, None]
        shade = np.where(v < 0.1, 0.55, 1.0)[:, None, None]
        side[..., 1:] = rgb * shade
        single = np.zeros((n, n, 4))
        across = np.clip(1.0 - np.abs(v - 0.5) * 3.0, 0, 1)
        dash = (u < 0.6).astype(float)
        single[..., 0] = 210 * across[:, None] * dash[None, :]
        single[..., 1:] = rgb * 0.5 + 127
        out["Border%s.dds" % nation["id"]] = side.astype(np.uint8)
        out["Border%s_Single.dds" % nation["id"]] = single.astype(np.uint8)
    return out


# ---------------------------------------------------------------- texture

def map_texture(land_polys, lakes, rivers, relief_root):
    tw, th = TEXTURE_SIZE
    scale = tw // W
    xs = (np.arange(tw) + 0.5) / scale * CELL
    zs = -(np.arange(th) + 0.5) / scale * CELL
    X, Z = np.meshgrid(xs, zs)
    lat, lon = projection.to_lat_lon(X, Z)
    metres = geodata.relief_metres(relief_root, lon, lat)
    land = coverage(land_polys, scale)
    lake = coverage(lakes, scale) if lakes else np.zeros_like(land)
    land = np.clip(land - lake, 0, 1)
    metres = np.where(land >= 0.5, np.maximum(metres, 1.0), np.minimum(metres, -1.0))

    def ramp(stops, value):
        xs_ = [s[0] for s in stops]
        return np.stack([np.interp(value, xs_, [s[1][k] for s in stops]) for k in range(3)], -1)

    ground = ramp([(0, (118, 140, 86)), (200, (140, 152, 96)), (500, (170, 162, 112)), (1000, (166, 140, 100)),
                   (1800, (140, 118, 96)), (2600, (150, 140, 134)), (3500, (236, 236, 240))], metres)
    water = ramp([(-5000, (28, 52, 96)), (-1500, (40, 72, 122)), (-200, (58, 98, 148)), (0, (84, 126, 170))],
                 metres)
    # Light from the north-west over the exaggerated relief.
    gy, gx = np.gradient(ndimage.gaussian_filter(np.maximum(metres, 0), 1.0) / 1000.0)
    shade = np.clip(1.0 + (-gx - gy) * 2.2, 0.55, 1.35)[..., None]
    rng = np.random.default_rng(1914)
    grain = 1.0 + ndimage.gaussian_filter(rng.standard_normal((th, tw)), 1.5)[..., None] * 0.12
    rgb = np.where(land[..., None] >= 0.5, ground * shade * grain, water)
    # Coasts: a dark line on the edge of the land, a light shallow band off it.
    edge = np.abs(ndimage.uniform_filter(land, 3) - (land >= 0.5)) > 0.2
    near = ndimage.distance_transform_edt(land < 0.5) <= 3
    rgb = np.where((near & (land < 0.5))[..., None], rgb * 0.8 + np.array([110, 150, 190]) * 0.2, rgb)
    rgb = np.where(edge[..., None], rgb * 0.45, rgb)
    river = draw_lines((tw, th), scale, rivers, major_width=2) / 255.0
    river = np.where(land >= 0.5, river, 0)[..., None]
    rgb = rgb * (1 - river * 0.8) + np.array([60, 100, 160]) * river * 0.8
    return np.clip(rgb, 0, 255).astype(np.uint8)


# ---------------------------------------------------------------- water

WATER_FRAMES = 23
WATER_SIZE = 64
MASK_SIZE = (512, 384)


def water_frames():
    """Frames of the water plane, tiling, looping over the 23 frames: dark blue ripples at about
    40% cover (the plane's colour is doubled when drawn)."""
    n = WATER_SIZE
    rng = np.random.default_rng(23)
    waves = [(int(kx), int(ky), float(ph), float(amp)) for kx, ky, ph, amp in
             zip(rng.integers(-6, 7, 14), rng.integers(-6, 7, 14), rng.uniform(0, 2 * np.pi, 14),
                 rng.uniform(0.3, 1.0, 14)) if (kx, ky) != (0, 0)]
    y, x = np.mgrid[0:n, 0:n] * (2 * np.pi / n)
    frames = []
    for k in range(WATER_FRAMES):
        t = 2 * np.pi * k / WATER_FRAMES
        f = sum(a * np.sin(kx * x + ky * y + ph + t * (1 + (i % 3))) for i, (kx, ky, ph, a) in enumerate(waves))
        f = (f - f.min()) / max(f.max() - f.min(), 1e-6)
        argb = np.zeros((n, n, 4), np.uint8)
        argb[..., 0] = (90 + 50 * f).astype(np.uint8)
        argb[..., 1] = (30 + 26 * f).astype(np.uint8)
        argb[..., 2] = (52 + 34 * f).astype(np.uint8)
        argb[..., 3] = (78 + 38 * f).astype(np.uint8)
        frames.append(argb)
    return frames


def water_mask(land_polys, lakes):
    """The mask the water plane spans once: white, opaque over the sea, clear over land, so the
    plane ends at the coast of the texture rather than where the coarser mesh dips below it."""
    mw, mh = MASK_SIZE
    big = coverage(land_polys, 1, 4) - coverage(lakes, 1, 4)
    land = np.asarray(Image.fromarray((np.clip(big, 0, 1) * 255).astype(np.uint8)).resize((mw, mh), Image.BOX),
                      np.float32) / 255.0
    argb = np.full((mh, mw, 4), 255, np.uint8)
    argb[..., 0] = np.clip((1.0 - land) * 1.6 - 0.3, 0, 1) * 255
    return argb


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "Data", "StrategicMap"))
    ap.add_argument("--cities", default=os.path.join(ROOT, "tools", "campaign", "cities.csv"))
    ap.add_argument("--previews", help="folder for preview pictures (not committed)")
    inputs = os.path.join(HERE, ".inputs", "node_modules", "world-atlas")
    ap.add_argument("--atlas", default=inputs)
    ap.add_argument("--lakes", default="/usr/share/cartopy/data/shapefiles/gshhs/l/GSHHS_l_L2.shp")
    ap.add_argument("--rivers", default="/usr/share/gmt-gshhg/binned_river_i.nc")
    ap.add_argument("--relief", default="/usr/share/marble/data/maps/earth/srtm/3")
    args = ap.parse_args()

    cities = read_cities(args.cities)
    cells = [c["cell"] for c in cities]
    if len(set(cells)) != len(cells):
        sys.exit("two cities share a cell")
    land_polys = [p for _, ps in geodata.topojson_shapes(os.path.join(args.atlas, "land-50m.json"), "land")
                  for p in ps]
    countries = geodata.topojson_shapes(os.path.join(args.atlas, "countries-50m.json"), "countries")
    lakes, waterways = waters_of_1914(geodata.shapefile_polygons(args.lakes))
    rivers = geodata.gshhg_rivers(args.rivers, 2)

    land_share = coverage(land_polys) - coverage(lakes)
    land = land_share >= 0.5
    city_cell = np.zeros((H, W), bool)
    for x, y in cells:
        city_cell[y, x] = True
    land &= ~carve_lines(land, city_cell, europe1914.STRAITS)
    # Canals are bridged: land for the zones and the marches, open to ships.
    canals = carve_lines(land, city_cell, europe1914.CANALS)
    land |= city_cell  # a coastal city's own cell is land, even where the coast cuts it
    state, states = state_grid(countries, land, set(c["state"] for c in cities))
    for c in cities:
        x, y = c["cell"]
        state[y, x] = states.index(c["state"]) + 1
    zones = make_zones(cities, land, state, states)

    X, Z = np.meshgrid((np.arange(W) + 0.5) * CELL, -(np.arange(H) + 0.5) * CELL)
    lat, lon = projection.to_lat_lon(X, Z)
    heights = heights_of(geodata.relief_metres(args.relief, lon, lat), land)
    river_cells = draw_lines((W, H), 1, rivers)
    ship_open, land_open, channels = open_ports(cities, land, land_share, river_cells, canals)

    os.makedirs(os.path.join(args.out, "Borders"), exist_ok=True)
    files.write_heights(os.path.join(args.out, "EuropeHeights.hmap"), heights)
    files.write_grid(os.path.join(args.out, "EuropeZones.bin"), zones)
    files.write_zone_tga(os.path.join(args.out, "EuropeZones.tga"), zones)
    files.write_grid(os.path.join(args.out, "EuropePassShip.bin"), (~ship_open).astype(np.uint8))
    files.write_grid(os.path.join(args.out, "EuropePassLand.bin"), (~land_open).astype(np.uint8))
    vh = mesh_heights(heights)
    with open(os.path.join(args.out, "EuropeMap.bin"), "wb") as f:
        f.write(map_mesh(vh))
    texture = map_texture(land_polys, lakes + waterways, rivers, args.relief)
    files.write_dds_dxt1(os.path.join(args.out, "EuropeMap.dds"), texture)
    files.write_minimap(os.path.join(args.out, "politic_mm.tga"), texture)
    os.makedirs(os.path.join(args.out, "Water"), exist_ok=True)
    for k, frame in enumerate(water_frames()):
        files.write_dds_argb(os.path.join(args.out, "Water", "water%02d.dds" % (k + 1)), frame)
    files.write_dds_argb(os.path.join(args.out, "Water", "Trial_2.dds"), water_mask(land_polys, lakes + waterways))
    os.makedirs(os.path.join(args.out, "BorderTextures"), exist_ok=True)
    for name, pixels in border_textures(os.path.join(os.path.dirname(args.cities), "nations.csv")).items():
        files.write_dds_argb(os.path.join(args.out, "BorderTextures", name), pixels)
    borders = border_meshes(zones, land, cities, vh)
    stale = set(os.listdir(os.path.join(args.out, "Borders"))) - {n[:-3] + "bin" for n in borders}
    for name in sorted(stale):
        os.remove(os.path.join(args.out, "Borders", name))
    for name, data in borders.items():
        with open(os.path.join(args.out, "Borders", name[:-3] + "bin"), "wb") as f:
            f.write(data)
    with open(os.path.join(args.out, "StrategicBorders.dat"), "w", newline="\n") as f:
        f.write(files.borders_list(sorted(borders)))

    print("%d cities, %d zones in use, land %.1f%%, %d border meshes" % (
        len(cities), len(np.unique(zones)) - 1, land.mean() * 100, len(borders)))
    print("port channels (cells):", ", ".join("%s %d" % c for c in channels) or "none")
    if args.previews:
        files.write_previews(args.previews, zones, heights, texture, cities, states, state)


if __name__ == "__main__":
    main()
