#!/usr/bin/env python3
"""Makes the pictures of the strategic screen's windows and mini-map.

    tools/make_sl_interface_textures.py [data folder]     (default: Data)

Writes, as uncompressed 32-bit TGA files (top row first) under
Gui/Textures/Strategic:
- the eleven interface pictures the strategic windows load before their
  first frame: paper panels with a brass rim (left, middle, right panels,
  main bar, message bar, city info), portrait frames, and the mini-map's
  frame "sl_minimap.tga" with a clear 172 x 172 window;
- the fast selection's selection and flash rims over a small portrait;
- "politic_mm.tga", the mini-map's 256 x 256 underlay, all "no owner"
  (0x7F1F1F1F) until the game paints it;
- "sl_skill_influence.tga", the 16 x 16 icon of a skill influence on the
  floating info panels: a brass medallion with a dark star;
- "sl_minimap_icons.tga", the atlas of the mini-map's symbols: a 9 x 8 city
  icon per nation in its colour (tools/campaign/nations.csv) and the 6 x 9
  green and red person flags;
and Gui/Materials/sl_minimap.mat, the materials of those symbols
("mm_city_" + nation, "icon_flag_green", "icon_flag_red"), each a frame of
the atlas, and Gui/Materials/sl_windows.mat, the strategic windows' panels.
Deterministic: the noise is seeded, so every run makes the same bytes.
"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_pictures import brass_band, clamp, paper, write_tga  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
NATIONS_CSV = os.path.join(HERE, "campaign", "nations.csv")

MINIMAP = 172
FRAME = 192
ATLAS_W, ATLAS_H = 128, 64
CELL = 16
CITY_W, CITY_H = 9, 8
FLAG_W, FLAG_H = 6, 9
NO_OWNER = (0x1F, 0x1F, 0x1F, 0x7F)
FLAGS = {"icon_flag_green": (40, 160, 50), "icon_flag_red": (200, 40, 40)}

# name: (width, height, seed); the panels are paper with a brass rim.
PANELS = {
    "ST_Left.tga": (128, 256, 1),
    "SL_MainBar.tga": (512, 32, 2),
    "ST_Middle.tga": (512, 128, 3),
    "ST_Middle2.tga": (512, 64, 4),
    "ST_Right2.tga": (128, 128, 5),
    "ST_Right.tga": (256, 256, 6),
    "SL_CityInfo.tga": (128, 48, 7),
    "SL_MsgBar.tga": (512, 48, 8),
}
PORTRAITS = {"ST_Portrait.tga": (64, 80), "ST_Portrait_min.tga": (32, 40)}
# The fast selection's frames around a small portrait: name, colour, rim.
PORTRAIT_RIMS = {"SL_PersSelection.tga": ((70, 200, 90), 2), "SL_PersFlash.tga": ((255, 214, 60), 4)}

# The strategic windows that are still empty panels: material, picture.
WINDOW_MATERIALS = {
    "sl_win_left": "ST_Left.tga",
    "sl_win_middle": "ST_Middle.tga",
    "sl_win_middle_min": "ST_Middle2.tga",
    "sl_win_right": "ST_Right.tga",
    "sl_win_small": "ST_Right2.tga",
    "sl_win_msgbar": "SL_MsgBar.tga",
    "sl_win_cityinfo": "SL_CityInfo.tga",
    "sl_win_portrait": "ST_Portrait.tga",
    "sl_win_portrait_min": "ST_Portrait_min.tga",
    "sl_win_mainbar": "SL_MainBar.tga",
    "sl_pers_selection_frame": "SL_PersSelection.tga",
    "sl_pers_flash_frame": "SL_PersFlash.tga",
    "sl_win_minimap": "sl_minimap.tga",
    # The strategic message box: its ground, and the grounds of bonus and historic events.
    "sl_msg_box_small_background": "panel_paper.tga",
    "sl_msg_box_small_background_bonus": "panel_paper.tga",
    "sl_msg_box_small_background_history": "panel_paper.tga",
    # A skill influence's icon on the floating info panels.
    "sl_info_skill_icon": "sl_skill_influence.tga",
}
SKILL_ICON = 16


def framed_paper(width, height, seed, rim=3):
    """A tiled paper ground with a brass rim."""
    tile = paper(64, seed)
    band = brass_band(16, seed + 100)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            row.append(band[y % 16][x % 16] if edge < rim else tile[y % 64][x % 64])
        rows.append(row)
    return rows


def portrait_frame(width, height):
    """A dark oval window in a brass frame, where a portrait will go."""
    band = brass_band(16, 77)
    cx, cy = (width - 1) / 2.0, (height - 1) / 2.0
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dx, dy = (x - cx) / (width * 0.42), (y - cy) / (height * 0.44)
            d = dx * dx + dy * dy
            if d < 1.0:
                shade = 40 + 30 * (1.0 - d)
                row.append((clamp(shade), clamp(shade * 0.9), clamp(shade * 0.7), 255))
            else:
                row.append(band[y % 16][x % 16])
        rows.append(row)
    return rows


def portrait_rim(width, height, colour, rim):
    """A coloured rim, clear inside, laid over a small portrait."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            row.append(colour + (255,) if edge < rim else (0, 0, 0, 0))
        rows.append(row)
    return rows


def minimap_frame():
    """A brass frame around a clear window of the mini-map's size."""
    band = brass_band(16, 91)
    margin = (FRAME - MINIMAP) // 2
    rows = []
    for y in range(FRAME):
        row = []
        for x in range(FRAME):
            inside = margin <= x < margin + MINIMAP and margin <= y < margin + MINIMAP
            row.append((0, 0, 0, 0) if inside else band[y % 16][x % 16])
        rows.append(row)
    return rows


def skill_icon():
    """A brass medallion with a dark five-pointed star, clear around it."""
    band = brass_band(16, 55)
    c = (SKILL_ICON - 1) / 2.0
    rows = []
    for y in range(SKILL_ICON):
        row = []
        for x in range(SKILL_ICON):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r > c + 0.5:
                row.append((0, 0, 0, 0))
                continue
            if r > c - 1.0:
                row.append((70, 45, 20, 255))
                continue
            # The star: its radius swings between the points and the notches.
            angle = math.atan2(dx, -dy)
            reach = 2.6 + 3.6 * abs(math.cos(angle * 2.5))
            row.append((60, 30, 20, 255) if r < reach else band[y][x])
        rows.append(row)
    return rows


def read_nations():
    with open(NATIONS_CSV, newline="", encoding="utf-8") as f:
        return [(row["id"], row["colour"]) for row in csv.DictReader(f)]


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))


def atlas(nations):
    """The symbols' atlas and each symbol's frame (left, top, width, height)."""
    pixels = [[(0, 0, 0, 0)] * ATLAS_W for _ in range(ATLAS_H)]
    frames = {}
    per_row = ATLAS_W // CELL
    for index, (nation, colour) in enumerate(nations):
        left, top = (index % per_row) * CELL, (index // per_row) * CELL
        fill = rgb(colour)
        for y in range(CITY_H):
            for x in range(CITY_W):
                edge = min(x, y, CITY_W - 1 - x, CITY_H - 1 - y)
                pixels[top + y][left + x] = (24, 20, 14, 255) if edge == 0 else fill + (255,)
        frames["mm_city_" + nation] = (left, top, CITY_W, CITY_H)
    flag_row = ATLAS_H - CELL
    for index, (name, colour) in enumerate(sorted(FLAGS.items())):
        left = index * CELL
        for y in range(FLAG_H):
            pixels[flag_row + y][left] = (30, 24, 16, 255)
            if y < 5:
                for x in range(1, FLAG_W):
                    pixels[flag_row + y][left + x] = colour + (255,)
        frames[name] = (left, flag_row, FLAG_W, FLAG_H)
    return pixels, frames


def material(name, texture, frame=None):
    lines = ["material %s" % name, "{", "    technique", "    {", "        pass", "        {",
             "            scene_blend alpha_blend", "            texture_unit", "            {",
             "                texture %s" % texture, "                tex_address_mode clamp"]
    if frame is not None:
        left, top, width, height = frame
        lines.append("                tex_val_size %g %g %g %g" % (
            left / ATLAS_W, top / ATLAS_H, (left + width) / ATLAS_W, (top + height) / ATLAS_H))
    lines += ["            }", "        }", "    }", "}", ""]
    return lines


def output_folders():
    """The strategic textures' and the materials' folders below the data
    folder the command line names ("Data" when it names none), made."""
    data = sys.argv[1] if len(sys.argv) > 1 else "Data"
    textures = os.path.join(data, "Gui", "Textures", "Strategic")
    materials = os.path.join(data, "Gui", "Materials")
    os.makedirs(textures, exist_ok=True)
    os.makedirs(materials, exist_ok=True)
    return textures, materials


def main():
    textures, materials = output_folders()
    for name, (width, height, seed) in PANELS.items():
        write_tga(os.path.join(textures, name), width, height, framed_paper(width, height, seed))
    for name, (width, height) in PORTRAITS.items():
        write_tga(os.path.join(textures, name), width, height, portrait_frame(width, height))
    width, height = PORTRAITS["ST_Portrait_min.tga"]
    for name, (colour, rim) in PORTRAIT_RIMS.items():
        write_tga(os.path.join(textures, name), width, height, portrait_rim(width, height, colour, rim))
    write_tga(os.path.join(textures, "sl_minimap.tga"), FRAME, FRAME, minimap_frame())
    write_tga(os.path.join(textures, "sl_skill_influence.tga"), SKILL_ICON, SKILL_ICON, skill_icon())
    write_tga(os.path.join(textures, "politic_mm.tga"), 256, 256, [[NO_OWNER] * 256 for _ in range(256)])
    pixels, frames = atlas(read_nations())
    write_tga(os.path.join(textures, "sl_minimap_icons.tga"), ATLAS_W, ATLAS_H, pixels)

    out = ["// The mini-map's symbols, frames of sl_minimap_icons.tga. Made by",
           "// tools/make_sl_interface_textures.py: edit the script, not this file.", ""]
    for name in sorted(frames):
        out += material(name, "sl_minimap_icons.tga", frames[name])
    with open(os.path.join(materials, "sl_minimap.mat"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))
    out = ["// The strategic windows' panels. Made by",
           "// tools/make_sl_interface_textures.py: edit the script, not this file.", ""]
    for name in sorted(WINDOW_MATERIALS):
        out += material(name, WINDOW_MATERIALS[name])
    with open(os.path.join(materials, "sl_windows.mat"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
