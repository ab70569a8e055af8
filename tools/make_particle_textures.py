#!/usr/bin/env python3
"""Draws the particle textures of the effects under Data/Particles.

    tools/make_particle_textures.py [output folder, default Data/Textures/Particles]

Every texture is 128 x 128, 32-bit uncompressed DDS (the size of one cell of
the particle atlas), white or tinted, with the shape in its alpha:
  particle_smoke.dds  a soft, lumpy puff
  particle_dust.dds   a flatter, sandy puff
  particle_fire.dds   a hot core fading to orange
  particle_spark.dds  a small bright point with a glow
  particle_flash.dds  a four-pointed muzzle star
The noise comes from a fixed seed: running it twice gives the same bytes.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_engine_textures import write_dds_argb  # noqa: E402

SIZE = 128


def value_noise(seed, cells):
    """A smooth noise in [0, 1] over the texture, `cells` lattice cells a side."""
    rng = random.Random(seed)
    lattice = [[rng.random() for _ in range(cells + 1)] for _ in range(cells + 1)]
    for row in lattice:
        row[cells] = row[0]
    lattice[cells] = lattice[0]

    def smooth(t):
        return t * t * (3 - 2 * t)

    def at(x, y):
        fx, fy = x / SIZE * cells, y / SIZE * cells
        ix, iy = int(fx), int(fy)
        tx, ty = smooth(fx - ix), smooth(fy - iy)
        top = lattice[iy][ix] * (1 - tx) + lattice[iy][ix + 1] * tx
        bottom = lattice[iy + 1][ix] * (1 - tx) + lattice[iy + 1][ix + 1] * tx
        return top * (1 - ty) + bottom * ty

    return at


def argb(alpha, r, g, b):
    def byte(v):
        return max(0, min(255, int(round(v * 255))))

    return byte(alpha) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b)


def radius(x, y):
    dx = (x + 0.5) / SIZE * 2 - 1
    dy = (y + 0.5) / SIZE * 2 - 1
    return math.sqrt(dx * dx + dy * dy), dx, dy


def puff(seed, tint, lumps):
    coarse = value_noise(seed, 4)
    fine = value_noise(seed + 1, 12)

    def pixel(x, y):
        r, _, _ = radius(x, y)
        n = 0.65 * coarse(x, y) + 0.35 * fine(x, y)
        edge = max(0.0, 1.0 - r / (0.75 + lumps * (n - 0.5)))
        alpha = edge * edge * (0.6 + 0.4 * n)
        shade = 0.75 + 0.25 * n
        return argb(alpha, tint[0] * shade, tint[1] * shade, tint[2] * shade)

    return pixel


def fire(x, y):
    r, _, _ = radius(x, y)
    heat = max(0.0, 1.0 - r)
    core = heat ** 3
    return argb(heat * heat, 1.0, 0.45 + 0.55 * core, 0.1 + 0.8 * core)


def spark(x, y):
    r, _, _ = radius(x, y)
    glow = max(0.0, 1.0 - r) ** 2
    core = max(0.0, 1.0 - r * 4)
    return argb(min(1.0, glow + core), 1.0, 0.85 + 0.15 * core, 0.5 + 0.5 * core)


def flash(x, y):
    r, dx, dy = radius(x, y)
    star = max(0.0, 1.0 - r) * (0.35 + 0.65 * max(0.0, 1.0 - 6 * min(abs(dx), abs(dy))))
    core = max(0.0, 1.0 - r * 2.5)
    return argb(min(1.0, star + core), 1.0, 0.8 + 0.2 * core, 0.4 + 0.6 * core)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Data", "Textures", "Particles")
    os.makedirs(folder, exist_ok=True)
    textures = {
        "particle_smoke.dds": puff(11, (0.85, 0.85, 0.85), 0.5),
        "particle_dust.dds": puff(23, (0.78, 0.68, 0.52), 0.35),
        "particle_fire.dds": fire,
        "particle_spark.dds": spark,
        "particle_flash.dds": flash,
    }
    for name, pixel in textures.items():
        write_dds_argb(os.path.join(folder, name), SIZE, SIZE, pixel)


if __name__ == "__main__":
    main()
