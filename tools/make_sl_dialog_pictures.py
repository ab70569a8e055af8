#!/usr/bin/env python3
"""Makes the pictures of the prisoners panel and the defeat message.

    tools/make_sl_dialog_pictures.py [data folder]     (default: Data)

Writes, as uncompressed 32-bit TGA files (top row first) under
Gui/Textures/Strategic:
- "sl_defeat_dead_" + nation + ".tga" for every nation of
  tools/campaign/nations.csv: the nation's colour, torn and crossed by a
  black mourning band;
- "sl_fate_empty_small.tga" and "sl_fate_empty_large.tga", the empty
  profession and skill slots;
- "sl_prof_General.tga", "sl_prof_Leader.tga", "sl_prof_Spy.tga", the
  profession symbols (crossed sabres, a crown, an eye);
and Gui/Materials/sl_dialogs.mat with their materials: "sl_defeat_dead_" +
nation, "sl_fate_of_pow_icon_EMPTY_SMALL", "sl_fate_of_pow_icon_EMPTY_LARGE",
"sl_person_skills_" + profession icon, and the two windows' paper grounds.
Deterministic: the noise is seeded, so every run makes the same bytes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_pictures import clamp, mix, paper, rimmed_square, write_tga  # noqa: E402
from make_sl_interface_textures import material, output_folders, read_nations, rgb  # noqa: E402

DEFEAT_W, DEFEAT_H = 128, 64
INK = (40, 28, 18, 255)


def defeat_picture(colour, seed):
    """The nation's colour on paper, torn at the right and crossed by a black band."""
    ground = paper(64, seed)
    fill = rgb(colour)
    rows = []
    for y in range(DEFEAT_H):
        row = []
        # A ragged right edge: the flag is torn.
        tear = DEFEAT_W - 20 + int(6 * (((y * 37 + seed * 11) % 17) / 17.0))
        for x in range(DEFEAT_W):
            if 6 <= y < DEFEAT_H - 6 and 8 <= x < tear:
                shade = ground[y % 64][x % 64]
                pixel = tuple(clamp(c * 0.55 + s * 0.25) for c, s in zip(fill, shade[:3])) + (255,)
                # The mourning band from top left to bottom right.
                if abs((x - 8) * (DEFEAT_H - 12) / (DEFEAT_W - 28) - (y - 6)) < 5:
                    pixel = (16, 14, 12, 255)
            else:
                pixel = ground[y % 64][x % 64]
            row.append(pixel)
        rows.append(row)
    return rows


def empty_slot(size):
    """A sunken square: a slot with nothing in it."""
    return rimmed_square(size, (90, 70, 45, 255), (200, 185, 150, 255))


def symbol(size, kind):
    """A profession's symbol in ink on a brass disc."""
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c
            if dx * dx + dy * dy > c * c:
                row.append((0, 0, 0, 0))
                continue
            disc = mix((200, 160, 70), (150, 110, 40), (dy + c) / (2 * c))
            ink = False
            if kind == "General":
                ink = abs(dx - dy) < 1.2 or abs(dx + dy) < 1.2
            elif kind == "Leader":
                ink = (dy > 1 and dy < 4 and abs(dx) < 5) or (dy <= 1 and dy > -4 and abs(dx) in (0, 4))
                ink = ink or (-4 < dy <= 1 and abs(abs(dx) - 4) < 0.6) or (-2 < dy <= 1 and abs(dx) < 0.6)
            elif kind == "Spy":
                ink = abs(dy) < 3.5 - abs(dx) * 0.5 and not (dx * dx + dy * dy < 2.5 and dx * dx + dy * dy > 0.8)
            row.append(INK if ink else tuple(clamp(v) for v in disc) + (255,))
        rows.append(row)
    return rows


def main():
    textures, materials = output_folders()
    out = ["// The prisoners panel and the defeat message. Made by",
           "// tools/make_sl_dialog_pictures.py: edit the script, not this file.", ""]
    for index, (nation, colour) in enumerate(read_nations()):
        name = "sl_defeat_dead_" + nation
        write_tga(os.path.join(textures, name + ".tga"), DEFEAT_W, DEFEAT_H, defeat_picture(colour, 40 + index))
        out += material(name, name + ".tga")
    for name, size, material_name in (("sl_fate_empty_small", 16, "sl_fate_of_pow_icon_EMPTY_SMALL"),
                                      ("sl_fate_empty_large", 32, "sl_fate_of_pow_icon_EMPTY_LARGE")):
        write_tga(os.path.join(textures, name + ".tga"), size, size, empty_slot(size))
        out += material(material_name, name + ".tga")
    for kind in ("General", "Leader", "Spy"):
        name = "sl_prof_" + kind
        write_tga(os.path.join(textures, name + ".tga"), 16, 16, symbol(16, kind))
        out += material("sl_person_skills_" + kind, name + ".tga")
    out += material("sl_fate_of_pow_background", "panel_paper.tga")
    out += material("sl_defeat_background", "panel_paper.tga")
    with open(os.path.join(materials, "sl_dialogs.mat"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
