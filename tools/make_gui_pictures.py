#!/usr/bin/env python3
"""Makes the pictures of the GUI's buttons, borders and panels.

    tools/make_gui_pictures.py [output folder]     (default: Data/Gui/Textures)

Writes uncompressed 32-bit TGA files (top row first): button plates in
their four states (up, down, highlighted, disabled), the same four side by
side for all-in-one buttons, the glow frame of lit buttons, the band of
border panels, a paper panel ground, the arrows, thumb and track of scroll
bars, the tooltip's note paper, the roundel of the sample hypertext, the
sunken field of list boxes and edit boxes, the ground of a chosen list row,
the boxes of check boxes (off, ticked, highlighted, disabled), the
opening button of combo boxes and the smoky ground of the console. Olive and brass of the period; the noise is
seeded, so every run makes the same bytes.
"""
import os
import random
import struct
import sys


def write_tga(path, width, height, pixels):
    """pixels: rows top first, each a list of (r, g, b, a)."""
    # A header that disagrees with the pixels makes a picture that reads as garbage.
    assert len(pixels) == height and all(len(row) == width for row in pixels), path
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    with open(path, "wb") as out:
        out.write(header)
        out.write(body)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def plate(width, height, face, light, shade, rim, pressed, seed):
    """A bevelled plate: a vertical gradient face, a two-pixel bevel lit
    from the top left (from the bottom right when pressed) and a dark rim."""
    rnd = random.Random(seed)
    if pressed:
        light, shade = shade, light
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            t = y / (height - 1)
            colour = mix(mix(face, light, 0.35), mix(face, shade, 0.35), t)
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge == 0:
                colour = rim
            elif edge <= 2:
                top_left = x <= 2 or y <= 2
                bottom_right = x >= width - 3 or y >= height - 3
                if top_left and not bottom_right:
                    colour = light
                elif bottom_right and not top_left:
                    colour = shade
            grain = rnd.uniform(-5, 5)
            row.append((clamp(colour[0] + grain), clamp(colour[1] + grain), clamp(colour[2] + grain), 255))
        rows.append(row)
    return rows


BUTTON_STATES = {
    # name: face, light, shade, rim, pressed
    "up": ((112, 112, 74), (170, 166, 120), (58, 58, 36), (24, 24, 16), False),
    "down": ((92, 92, 60), (150, 146, 104), (46, 46, 28), (24, 24, 16), True),
    "hilite": ((138, 132, 82), (206, 190, 128), (72, 68, 40), (40, 32, 12), False),
    "disabled": ((104, 104, 100), (140, 140, 136), (70, 70, 68), (50, 50, 48), False),
}


def glow_frame(size):
    """A frame that glows at its edge and is clear inside."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            alpha = 0 if edge > 7 else 255 * (1.0 - edge / 8.0) ** 1.5
            row.append((255, 214, 110, clamp(alpha)))
        rows.append(row)
    return rows


def brass_band(size, seed):
    rnd = random.Random(seed)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            shine = 1.0 - abs(y - size / 2) / size
            base = mix((120, 92, 40), (196, 160, 82), shine)
            grain = rnd.uniform(-8, 8)
            row.append((clamp(base[0] + grain), clamp(base[1] + grain), clamp(base[2] + grain), 255))
        rows.append(row)
    return rows


def paper(size, seed):
    """Aged paper: a warm ground with soft blotches and fibres, opaque: a box
    drawn on it hides what lies under it."""
    rnd = random.Random(seed)
    blotches = [(rnd.uniform(0, size), rnd.uniform(0, size), rnd.uniform(12, 40)) for _ in range(10)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            stain = 0.0
            for bx, by, radius in blotches:
                # Wrap around, so that a tiled panel shows no seams.
                dx = min(abs(x - bx), size - abs(x - bx))
                dy = min(abs(y - by), size - abs(y - by))
                d2 = (dx * dx + dy * dy) / (radius * radius)
                if d2 < 1.0:
                    stain += (1.0 - d2) * 7
            grain = rnd.uniform(-6, 6)
            r = 222 - stain + grain
            g = 206 - stain * 1.1 + grain
            b = 168 - stain * 1.3 + grain
            row.append((clamp(r), clamp(g), clamp(b), 255))
        rows.append(row)
    return rows


def arrow_button(size, pointing_down, seed):
    """A small plate with a dark arrow head, for the ends of scroll bars."""
    rows = plate(size, size, *BUTTON_STATES["up"], seed)
    for y in range(size):
        # The arrow's rows from its tip (a third of the way down) to its base.
        step = (y - size // 3) if not pointing_down else (size - 1 - size // 3 - y)
        if step < 0 or step > size // 3:
            continue
        for x in range(size // 2 - step, size // 2 + step):
            rows[y][x] = (30, 28, 18, 255)
    return rows


def groove(width, height):
    """The sunken track of a scroll bar: dark in the middle, lighter at the sides."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            t = abs(x - (width - 1) / 2) / (width / 2)
            row.append(tuple(clamp(c) for c in mix((40, 40, 28), (86, 84, 60), t)) + (255,))
        rows.append(row)
    return rows


def rimmed_square(size, rim, inside):
    """A square of one colour inside a one-pixel rim of another."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            row.append(rim if edge == 0 else inside)
        rows.append(row)
    return rows


def note_paper(size):
    """The pale ground of tooltips, with a thin dark rim."""
    return rimmed_square(size, (60, 52, 30, 255), (250, 240, 196, 240))


def roundel(size):
    """A red, white and blue roundel: the picture of the sample hypertext."""
    rows = []
    centre = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            r = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (size / 2)
            if r < 0.34:
                row.append((200, 30, 36, 255))
            elif r < 0.67:
                row.append((240, 240, 236, 255))
            elif r < 1.0:
                row.append((24, 50, 140, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def sunken_field(width, height, ground, seed):
    """A dark field set into the panel, for pale text: a black rim, shaded at the top and left
    edges as if lit from the top left, and a faintly grained ground."""
    rnd = random.Random(seed)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge == 0:
                colour = (16, 14, 8)
            elif edge == 1 and (x == 1 or y == 1):
                colour = mix(ground, (16, 14, 8), 0.6)
            else:
                grain = rnd.uniform(-3, 3)
                colour = tuple(c + grain for c in ground)
            row.append(tuple(clamp(c) for c in colour) + (255,))
        rows.append(row)
    return rows


def chosen_row(width, height):
    """The ground of a chosen list row: brass, brighter at the middle."""
    rows = []
    for y in range(height):
        t = 1.0 - abs(y - (height - 1) / 2) / (height / 2)
        colour = tuple(clamp(c) for c in mix((150, 116, 52), (206, 170, 92), t))
        rows.append([colour + (255,)] * width)
    return rows


CHECK_STATES = {
    # name: ground, rim, ticked
    "off": ((236, 226, 190), (48, 44, 28), False),
    "on": ((236, 226, 190), (48, 44, 28), True),
    "off_hilite": ((250, 236, 170), (120, 86, 20), False),
    "on_hilite": ((250, 236, 170), (120, 86, 20), True),
    "disabled": ((176, 176, 170), (96, 96, 92), False),
}


def check_box(size, ground, rim, ticked):
    """A square box with a two-pixel rim; ticked, a dark red cross from
    corner to corner, as marked by pencil on a form."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            colour = rim if edge <= 1 else ground
            if ticked and 3 < edge and (abs(x - y) <= 1 or abs(x + y - (size - 1)) <= 1):
                colour = (150, 24, 20)
            row.append(colour + (255,))
        rows.append(row)
    return rows


def console_ground(width, height, seed):
    """The console's band: near-black olive, mostly opaque so the game shows
    faintly through, with a brass rule along the bottom edge."""
    rnd = random.Random(seed)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y >= height - 2:
                row.append((170, 136, 62, 255))
                continue
            grain = rnd.uniform(-2, 2)
            colour = tuple(clamp(c + grain) for c in mix((14, 16, 10), (30, 32, 20), y / (height - 1)))
            row.append(colour + (224,))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("Data", "Gui", "Textures")
    os.makedirs(out, exist_ok=True)
    width, height = 128, 32
    states = {}
    for seed, (name, (face, light, shade, rim, pressed)) in enumerate(BUTTON_STATES.items()):
        states[name] = plate(width, height, face, light, shade, rim, pressed, seed)
        write_tga(os.path.join(out, "button_%s.tga" % name), width, height, states[name])
    # Up, down, highlighted and disabled side by side, each a quarter of the width.
    quarter = [plate(64, height, *BUTTON_STATES[name], seed) for seed, name in enumerate(BUTTON_STATES)]
    all_in_one = [sum((quarter[i][y] for i in range(4)), []) for y in range(height)]
    write_tga(os.path.join(out, "button_allinone.tga"), 256, height, all_in_one)
    write_tga(os.path.join(out, "button_light.tga"), 64, 64, glow_frame(64))
    write_tga(os.path.join(out, "border_brass.tga"), 16, 16, brass_band(16, 7))
    write_tga(os.path.join(out, "panel_paper.tga"), 128, 128, paper(128, 11))
    write_tga(os.path.join(out, "scroll_up.tga"), 16, 16, arrow_button(16, False, 21))
    write_tga(os.path.join(out, "scroll_down.tga"), 16, 16, arrow_button(16, True, 22))
    write_tga(os.path.join(out, "scroll_thumb.tga"), 16, 32, plate(16, 32, *BUTTON_STATES["hilite"], 23))
    write_tga(os.path.join(out, "scroll_track.tga"), 16, 64, groove(16, 64))
    write_tga(os.path.join(out, "tooltip_paper.tga"), 32, 32, note_paper(32))
    write_tga(os.path.join(out, "roundel.tga"), 32, 32, roundel(32))
    write_tga(os.path.join(out, "field_sunken.tga"), 64, 32, sunken_field(64, 32, (46, 44, 30), 31))
    write_tga(os.path.join(out, "list_chosen.tga"), 16, 16, chosen_row(16, 16))
    for name, (ground, rim, ticked) in CHECK_STATES.items():
        write_tga(os.path.join(out, "check_%s.tga" % name), 16, 16, check_box(16, ground, rim, ticked))
    write_tga(os.path.join(out, "combo_open.tga"), 20, 20, arrow_button(20, True, 32))
    write_tga(os.path.join(out, "console_back.tga"), 32, 64, console_ground(32, 64, 41))


if __name__ == "__main__":
    main()
