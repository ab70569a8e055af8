"""Readers of the geographic inputs of the map generator (see install-inputs.sh):
Natural Earth land and countries (npm world-atlas, TopoJSON), GSHHS lakes
(Debian python-cartopy-data, shapefile), GSHHG rivers (Debian gmt-gshhg-low,
netCDF) and relief (Debian marble-qt-data, grey JPEG tiles)."""
import json
import struct

import netCDF4
import numpy as np
from PIL import Image
from scipy import ndimage
from shapely.geometry import Polygon

# Longitude and latitude box that covers the map frame; sources are clipped to it.
CLIP = (-36.0, 24.0, 70.0, 72.0)


def topojson_shapes(path, layer):
    """(name, [shapely polygons in lon/lat]) for every geometry of a TopoJSON layer."""
    topo = json.load(open(path))
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        a = np.cumsum(np.asarray(arc, float), axis=0)
        arcs.append(np.column_stack([a[:, 0] * sx + tx, a[:, 1] * sy + ty]))

    def ring(indices):
        points = []
        for i in indices:
            a = arcs[i] if i >= 0 else arcs[~i][::-1]
            points.extend(a[1:] if points else a)
        points = np.asarray(points)
        # Rings across the antimeridian jump from +180 to -180: keep longitudes continuous.
        points[:, 0] = np.degrees(np.unwrap(np.radians(points[:, 0])))
        return points

    def polygons(coords):
        rings = [ring(r) for r in coords]
        if len(rings[0]) < 4:
            return []
        mid = (rings[0][:, 0].min() + rings[0][:, 0].max()) / 2
        for r in rings[1:]:  # holes back into their shell's range of longitudes
            r[:, 0] += 360.0 * np.round((mid - r[:, 0].mean()) / 360.0)
        out = []
        for turn in (-360.0, 0.0, 360.0):  # an unwrapped ring may lie a turn away
            shift = np.array([turn, 0.0])
            shell = rings[0] + shift
            if shell[:, 0].max() < CLIP[0] or shell[:, 0].min() > CLIP[2]:
                continue
            p = Polygon(shell, [r + shift for r in rings[1:] if len(r) >= 4])
            out.append(p if p.is_valid else p.buffer(0))
        return out

    shapes = []
    for g in topo["objects"][layer]["geometries"]:
        name = (g.get("properties") or {}).get("name", "")
        parts = [g["arcs"]] if g["type"] == "Polygon" else g["arcs"] if g["type"] == "MultiPolygon" else []
        shapes.append((name, [p for part in parts for p in polygons(part)]))
    return shapes


def shapefile_polygons(path, min_area=0.02):
    """Polygons of a polygon shapefile (shape type 5), one per part, in lon/lat."""
    data = open(path, "rb").read()
    pos, out = 100, []
    while pos + 8 <= len(data):
        _, words = struct.unpack(">ii", data[pos:pos + 8])
        record = data[pos + 8:pos + 8 + words * 2]
        pos += 8 + words * 2
        if struct.unpack("<i", record[:4])[0] != 5:
            continue
        nparts, npoints = struct.unpack("<ii", record[36:44])
        starts = list(struct.unpack(f"<{nparts}i", record[44:44 + 4 * nparts])) + [npoints]
        points = np.frombuffer(record, "<f8", npoints * 2, 44 + 4 * nparts).reshape(-1, 2)
        for a, b in zip(starts[:-1], starts[1:]):
            if b - a >= 4:
                p = Polygon(points[a:b])
                if p.area >= min_area:
                    out.append(p if p.is_valid else p.buffer(0))
    return out


def gshhg_rivers(path, max_level):
    """River polylines (lon array, lat array, level) of a binned GSHHG file, levels 1..max_level."""
    ds = netCDF4.Dataset(path)
    v = lambda n: np.asarray(ds.variables[n][:])
    bin_deg = int(v("Bin_size_in_minutes")[0]) / 60.0
    nx = int(v("N_bins_in_360_longitude_range")[0])
    first_seg, nseg = v("Id_of_first_segment_in_a_bin"), v("N_segments_in_a_bin")
    npts, level = v("N_points_for_a_segment"), v("Hierarchial_level_of_a_segment")
    first_pt = v("Id_of_first_point_in_a_segment")
    # Offsets from each bin's south-west corner, unsigned 16-bit over the bin.
    dx = v("Relative_longitude_from_SW_corner_of_bin").astype(np.int16).view(np.uint16).astype(float)
    dy = v("Relative_latitude_from_SW_corner_of_bin").astype(np.int16).view(np.uint16).astype(float)
    step = bin_deg / 65535.0
    lines = []
    for b in range(len(first_seg)):
        lon0 = (b % nx) * bin_deg
        lat0 = 90.0 - (b // nx + 1) * bin_deg
        if lon0 >= 180:
            lon0 -= 360
        if not (CLIP[0] - bin_deg <= lon0 <= CLIP[2] and CLIP[1] - bin_deg <= lat0 <= CLIP[3]):
            continue
        for s in range(first_seg[b], first_seg[b] + nseg[b]):
            if 1 <= level[s] <= max_level:
                p0, n = first_pt[s], npts[s]
                lines.append((lon0 + dx[p0:p0 + n] * step, lat0 + dy[p0:p0 + n] * step, int(level[s])))
    ds.close()
    return lines


# Grey value of the relief tiles to metres. The tiles do not document their
# encoding; these points were read off them at places of known height and
# depth, so the relief is close enough for a game map, not survey data.
GREY_TO_METRES = [(0, -6000), (34, -4800), (51, -2100), (75, -60), (96, 0), (118, 100), (124, 150),
                  (152, 520), (159, 650), (195, 2000), (204, 2900), (220, 4200), (226, 4800), (255, 6000)]


def relief_metres(root, lon, lat):
    """Heights in metres at lon/lat arrays, bilinear over the level-3 tiles (16 x 8 of 675 pixels)."""
    tile, columns, rows = 675, 16, 8
    deg = 22.5 / tile
    c0 = max(0, int((np.min(lon) + 180) // 22.5))
    c1 = min(columns - 1, int((np.max(lon) + 180) // 22.5))
    r0 = max(0, int((90 - np.max(lat)) // 22.5))
    r1 = min(rows - 1, int((90 - np.min(lat)) // 22.5))
    block = np.vstack([
        np.hstack([np.asarray(Image.open(f"{root}/{r:06d}/{r:06d}_{c:06d}.jpg").convert("L"), np.float32)
                   for c in range(c0, c1 + 1)])
        for r in range(r0, r1 + 1)])
    fx = (lon + 180 - c0 * 22.5) / deg - 0.5
    fy = (90 - r0 * 22.5 - lat) / deg - 0.5
    grey = ndimage.map_coordinates(block, [fy.ravel(), fx.ravel()], order=1, mode="nearest").reshape(lon.shape)
    g, m = zip(*GREY_TO_METRES)
    return np.interp(grey, g, m)
