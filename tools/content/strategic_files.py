"""Writers of the strategic map's files in the formats the game reads, and
the generator's preview pictures."""
import os
import struct

import numpy as np
from PIL import Image, ImageDraw

import projection


def write_heights(path, heights):
    """Height map: int32 width, height; minimum and maximum corners; float32 heights, row 0 north."""
    h, w = heights.shape
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", w, h))
        f.write(struct.pack("<3f", 0.0, float(heights.min()), -projection.MAP_DEPTH))
        f.write(struct.pack("<3f", projection.MAP_WIDTH, float(heights.max()), 0.0))
        f.write(heights.astype("<f4").tobytes())


def write_grid(path, cells):
    """Byte grid: int32 width, height; a byte a cell, row by row."""
    h, w = cells.shape
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", w, h))
        f.write(cells.astype(np.uint8).tobytes())


def write_tga(path, pixels):
    """Uncompressed TGA, rows stored bottom-up, of a top-down array of (blue, green, red) or
    (blue, green, red, alpha) pixels."""
    h, w, n = pixels.shape
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 8 * n, 8 if n == 4 else 0))
        f.write(np.ascontiguousarray(pixels[::-1]).tobytes())


def write_zone_tga(path, zones):
    """The zone grid as a 24-bit picture: the zone number in the blue byte (the first stored one)."""
    px = np.zeros(zones.shape + (3,), np.uint8)
    px[..., 0] = zones
    write_tga(path, px)


def write_minimap(path, rgb):
    """The mini-map's picture: the map shrunk to 172 x 172 in the top-left of 256 x 256."""
    small = np.asarray(Image.fromarray(rgb).resize((172, 172), Image.LANCZOS))
    px = np.zeros((256, 256, 4), np.uint8)
    px[:172, :172, 0] = small[..., 2]
    px[:172, :172, 1] = small[..., 1]
    px[:172, :172, 2] = small[..., 0]
    px[..., 3] = 255
    write_tga(path, px)


def mesh_bytes(name, texture, vertices, indices):
    """A mesh file of one two-sided material: vertices (x, y, z, normal, colour, u, v; z grows
    south, the reader turns it), 16-bit indices, a material per face and the bounding box."""
    if len(vertices) > 65536:
        raise ValueError("%s: %d vertices do not fit 16-bit indices" % (name, len(vertices)))
    out = bytearray(struct.pack("<B", 1))
    # Material: name, texture and second texture lines, two-sided and has-second-texture
    # characters, two vectors, the third flag, an int32.
    out += (name + "\n" + texture + "\n\n").encode() + b"1" + b"0"
    out += struct.pack("<6f", 1, 1, 1, 1, 1, 1) + b"0" + struct.pack("<i", -1)
    v = np.array([vv[:6] for vv in vertices], "<f4")
    packed = np.zeros(len(vertices), dtype=[("p", "<f4", 6), ("c", "<u4"), ("uv", "<f4", 2)])
    packed["p"] = v
    packed["c"] = [vv[6] for vv in vertices]
    packed["uv"] = [vv[7:9] for vv in vertices]
    out += struct.pack("<I", len(vertices)) + packed.tobytes()
    out += struct.pack("<I", len(indices)) + np.asarray(indices, "<u2").tobytes()
    faces = len(indices) // 3
    out += struct.pack("<I", faces) + np.zeros(faces, "<u4").tobytes()
    out += struct.pack("<6f", *v[:, :3].min(axis=0), *v[:, :3].max(axis=0))
    return bytes(out)


def dxt1_blocks(rgb):
    """DXT1 blocks of an RGB picture (sides multiples of 4): per block the darkest and lightest
    colours as the two ends, every pixel the nearest of the four colours between them."""
    h, w, _ = rgb.shape
    b = rgb.reshape(h // 4, 4, w // 4, 4, 3).transpose(0, 2, 1, 3, 4).reshape(-1, 16, 3).astype(np.int32)
    luma = b @ np.array([2, 4, 1])
    hi = b[np.arange(len(b)), luma.argmax(1)]
    lo = b[np.arange(len(b)), luma.argmin(1)]

    def to565(c):
        return ((c[:, 0] * 31 + 127) // 255 << 11) | ((c[:, 1] * 63 + 127) // 255 << 5) | ((c[:, 2] * 31 + 127) // 255)

    def from565(v):
        r, g, bb = (v >> 11) & 31, (v >> 5) & 63, v & 31
        return np.stack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (bb << 3) | (bb >> 2)], -1)

    c0, c1 = to565(hi), to565(lo)
    swap = c0 < c1
    c0, c1 = np.where(swap, c1, c0), np.where(swap, c0, c1)
    same = c0 == c1
    e0, e1 = from565(c0), from565(c1)
    palette = np.stack([e0, e1, (2 * e0 + e1) // 3, (e0 + 2 * e1) // 3], 1)
    d = ((b[:, :, None, :] - palette[:, None, :, :]) ** 2).sum(-1)
    idx = d.argmin(-1).astype(np.uint32)
    idx[same] = 0
    bits = (idx << (2 * np.arange(16, dtype=np.uint32))).sum(1).astype("<u4")
    out = np.zeros(len(b), dtype=[("c0", "<u2"), ("c1", "<u2"), ("i", "<u4")])
    out["c0"], out["c1"], out["i"] = c0, c1, bits
    return out.tobytes()


def dds_header(w, h, levels, fourcc=None, masks=None, linear_size=0, pitch=0):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | (0x20000 if levels > 1 else 0) | (0x80000 if fourcc else 0x8)
    head = struct.pack("<4sIIIIIII", b"DDS ", 124, flags, h, w, linear_size if fourcc else pitch, 0, levels)
    head += b"\0" * 44
    if fourcc:
        head += struct.pack("<II4s5I", 32, 0x4, fourcc, 0, 0, 0, 0, 0)
    else:
        head += struct.pack("<II", 32, masks[0]) + struct.pack("<I5I", 0, *masks[1:])
    caps = 0x1000 | (0x8 | 0x400000 if levels > 1 else 0)
    return head + struct.pack("<5I", caps, 0, 0, 0, 0)


def write_dds_dxt1(path, rgb):
    """DXT1 DDS with the mip levels whose sides stay whole blocks of 4 texels."""
    h, w, _ = rgb.shape
    levels = []
    img = Image.fromarray(rgb)
    while img.size[0] % 4 == 0 and img.size[1] % 4 == 0:
        levels.append(np.asarray(img))
        img = img.resize((img.size[0] // 2, img.size[1] // 2), Image.BOX)
    with open(path, "wb") as f:
        f.write(dds_header(w, h, len(levels), fourcc=b"DXT1", linear_size=w * h // 2))
        for level in levels:
            f.write(dxt1_blocks(level))


def write_dds_argb(path, argb):
    """Uncompressed 32-bit A8R8G8B8 DDS of a top-down (alpha, red, green, blue) array, one level."""
    h, w, _ = argb.shape
    # DDPF_RGB | DDPF_ALPHAPIXELS, 32 bits, red, green, blue and alpha masks.
    masks = (0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    with open(path, "wb") as f:
        f.write(dds_header(w, h, 1, masks=masks, pitch=w * 4))
        f.write(np.ascontiguousarray(argb[..., [3, 2, 1, 0]]).tobytes())


def borders_list(names):
    """StrategicBorders.dat: an attribute tree whose root's children name the border meshes."""
    lines = ['<?xml version="1.0" standalone="yes" ?>',
             "<!-- Border meshes of the strategic map; made by tools/content/make_strategic_map.py. -->",
             "<root>", '    <object name="StrategicBorders">']
    lines += ['        <integer name="%s" value="0" />' % n for n in names]
    lines += ["    </object>", "</root>", ""]
    return "\n".join(lines)


def write_previews(folder, zones, heights, texture, cities, states, state):
    """Zones coloured by state with city names, relief in grey, the texture at half size."""
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(3)
    state_rgb = rng.integers(60, 240, (len(states) + 1, 3))
    state_rgb[0] = (20, 30, 60)
    idx = np.array([states.index(c["state"]) + 1 for c in cities] + [0] * (256 - len(cities)))
    shade = rng.uniform(0.75, 1.0, 256)
    pic = (state_rgb[idx[zones]] * shade[zones][..., None]).astype(np.uint8)
    edge = np.zeros(zones.shape, bool)
    edge[:, 1:] |= zones[:, 1:] != zones[:, :-1]
    edge[1:, :] |= zones[1:, :] != zones[:-1, :]
    pic[edge] = 0
    im = Image.fromarray(pic).resize((2048, 1536), Image.NEAREST)
    d = ImageDraw.Draw(im)
    for c in cities:
        x, y = (c["cell"][0] + 0.5) * 2, (c["cell"][1] + 0.5) * 2
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(255, 255, 255) if c["port"] else (0, 0, 0))
        d.text((x + 5, y - 6), c["id"], fill=(0, 0, 0))
    im.save(os.path.join(folder, "zones.png"))
    g = np.clip((heights + 20) * 2, 0, 255).astype(np.uint8)
    Image.fromarray(g).save(os.path.join(folder, "heights.png"))
    Image.fromarray(texture).save(os.path.join(folder, "texture.png"))
