"""The one projection of the strategic map of Europe: latitude and longitude
to map position, and back.

A Lambert conformal conic on the WGS84 ellipsoid (standard parallels 40 and
60 degrees north, centred on 49.5 N 16.5 E), framed over Europe, North Africa,
Asia Minor and the Caucasus. The map's origin x = 0, z = 0 is its north-west
corner; x grows east and z falls south (every map point has z <= 0), as the
zone map and the height map of the game expect.

Standard library only, so the campaign generator can place its cities with
it; every function also takes numpy arrays, for the map generator.
"""
import math

GRID_WIDTH = 1024          # cells of every grid of the map, west to east
GRID_HEIGHT = 768          # cells, north to south
KM_PER_CELL = 5.12
UNITS_PER_CELL = 8.0       # world units; the map is 8192 x 6144 units
MAP_WIDTH = GRID_WIDTH * UNITS_PER_CELL
MAP_DEPTH = GRID_HEIGHT * UNITS_PER_CELL

_A = 6378137.0
_F = 1 / 298.257223563
_E = math.sqrt(2 * _F - _F * _F)
_LAT0, _LON0, _LAT1, _LAT2 = 49.5, 16.5, 40.0, 60.0
# Projected kilometres of the map's north-west corner, relative to the centre.
_WEST_KM = -GRID_WIDTH * KM_PER_CELL / 2
_NORTH_KM = 2080.0


def _m(phi):
    return math.cos(phi) / math.sqrt(1 - (_E * math.sin(phi)) ** 2)


def _t(phi):
    s = _E * math.sin(phi)
    return math.tan(math.pi / 4 - phi / 2) / ((1 - s) / (1 + s)) ** (_E / 2)


_phi1, _phi2 = math.radians(_LAT1), math.radians(_LAT2)
_N = (math.log(_m(_phi1)) - math.log(_m(_phi2))) / (math.log(_t(_phi1)) - math.log(_t(_phi2)))
_AF = _A * _m(_phi1) / (_N * _t(_phi1) ** _N)
_RHO0 = _AF * _t(math.radians(_LAT0)) ** _N


def _maths(value):
    """math for plain numbers, numpy for arrays."""
    if isinstance(value, (int, float)):
        return math
    import numpy
    return numpy


def to_map(lat, lon):
    """Map position (x, z) in world units of a latitude and longitude in degrees."""
    mm = _maths(lat)
    phi = mm.radians(lat)
    s = _E * mm.sin(phi)
    t = mm.tan(math.pi / 4 - phi / 2) / ((1 - s) / (1 + s)) ** (_E / 2)
    rho = _AF * t ** _N
    theta = _N * mm.radians(lon - _LON0)
    east_km = rho * mm.sin(theta) / 1000.0
    north_km = (_RHO0 - rho * mm.cos(theta)) / 1000.0
    scale = UNITS_PER_CELL / KM_PER_CELL
    return (east_km - _WEST_KM) * scale, (north_km - _NORTH_KM) * scale


def to_lat_lon(x, z):
    """Latitude and longitude in degrees of a map position (the inverse of to_map)."""
    mm = _maths(x)
    scale = KM_PER_CELL / UNITS_PER_CELL
    east = (x * scale + _WEST_KM) * 1000.0
    north = (z * scale + _NORTH_KM) * 1000.0
    rho = mm.sqrt(east * east + (_RHO0 - north) ** 2)
    theta = mm.arctan2(east, _RHO0 - north) if mm is not math else math.atan2(east, _RHO0 - north)
    t = (rho / _AF) ** (1 / _N)
    phi = math.pi / 2 - 2 * (mm.arctan(t) if mm is not math else math.atan(t))
    for _ in range(8):
        s = _E * mm.sin(phi)
        phi = math.pi / 2 - 2 * (mm.arctan if mm is not math else math.atan)(t * ((1 - s) / (1 + s)) ** (_E / 2))
    return mm.degrees(phi), mm.degrees(theta / _N) + _LON0


def to_cell(lat, lon):
    """Grid cell (column, row) of a latitude and longitude, as the zone map finds it."""
    x, z = to_map(lat, lon)
    return int(x / UNITS_PER_CELL), int(-z / UNITS_PER_CELL)
