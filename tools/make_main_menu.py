#!/usr/bin/env python3
"""Makes the pictures of the placeholder main menu (Data/Gui/Overlays/MainMenu.overlay).

    tools/make_main_menu.py [output folder, default Data/Gui/Textures]

MainMenuBack.dds: the still picture behind the menu, 512 x 384 (stretched
over the screen): an overcast sky over a torn field with a tree line and
fence posts.
main_menu_panel.dds: the menu's panel, 256 x 448, drawn one texel to a pixel:
the name of the game and seven brass plaques with the captions of the
menu's buttons in block letters, on a dark frame.

Both are uncompressed R5G6B5 DDS files, as make_title.py writes them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_title import LETTERS, dds, lerp  # noqa: E402

# The block letters the captions need beyond the title's.
LETTERS = dict(LETTERS)
LETTERS.update({
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "C": [".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "G": [".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXXX"],
    "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "P": ["XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "X": ["X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"],
})

# The buttons of the menu in the order the menu knows them: new campaign,
# quick mission, load, settings, training, exit, credits.
CAPTIONS = ["CAMPAIGN", "MISSION", "LOAD", "OPTIONS", "TRAINING", "EXIT", "CREDITS"]

PANEL_WIDTH, PANEL_HEIGHT = 256, 448
FRAME = (70, 62, 50)
PANEL = (38, 36, 32)
BRASS = (176, 144, 84)
INK = (40, 30, 20)
PLAQUE_LEFT, PLAQUE_TOP, PLAQUE_WIDTH, PLAQUE_HEIGHT, PLAQUE_STEP = 28, 64, 200, 40, 52


def fill(pixels, left, top, width, height, colour):
    for y in range(top, top + height):
        for x in range(left, left + width):
            pixels[y][x] = colour


def write_word(pixels, word, left, top, scale, colour):
    for i, letter in enumerate(word):
        for row, line in enumerate(LETTERS[letter]):
            for col, cell in enumerate(line):
                if cell == "X":
                    fill(pixels, left + (i * 6 + col) * scale, top + row * scale, scale, scale, colour)


def word_width(word, scale):
    return (len(word) * 6 - 1) * scale


def background():
    width, height = 512, 384
    horizon = int(height * 0.62)
    pixels = []
    for y in range(height):
        if y < horizon:
            colour = lerp((92, 100, 98), (156, 154, 136), y / horizon)
        else:
            colour = lerp((92, 84, 56), (58, 52, 36), (y - horizon) / (height - horizon))
        pixels.append([colour] * width)
    # Shell-torn trees along the horizon: bare trunks of varied height.
    for x in range(6, width, 37):
        trunk = 18 + (x * 7) % 23
        fill(pixels, x, horizon - trunk, 3, trunk, (44, 42, 36))
        # Two broken branches leaning out, one to each side.
        for step in range(7):
            fill(pixels, x + 3 + step, horizon - trunk + 9 - step, 1, 2, (44, 42, 36))
            fill(pixels, x - 1 - step // 2, horizon - trunk // 2 - step, 1, 2, (44, 42, 36))
    # Craters in the field.
    for cx, cy, r in ((90, 300, 14), (260, 330, 20), (410, 280, 11), (470, 350, 16)):
        for y in range(cy - r, cy + r):
            for x in range(cx - 2 * r, cx + 2 * r):
                if 0 <= x < width and 0 <= y < height and ((x - cx) / 2) ** 2 + (y - cy) ** 2 < r * r:
                    pixels[y][x] = (48, 42, 30)
    # Fence posts with a wire between them.
    for x in range(0, width):
        pixels[horizon + 24][x] = (36, 32, 26)
    for x in range(12, width, 40):
        fill(pixels, x, horizon + 14, 2, 22, (36, 32, 26))
    return pixels


def panel():
    pixels = [[FRAME] * PANEL_WIDTH for _ in range(PANEL_HEIGHT)]
    fill(pixels, 8, 8, PANEL_WIDTH - 16, PANEL_HEIGHT - 16, PANEL)
    write_word(pixels, "KELMO", (PANEL_WIDTH - word_width("KELMO", 4)) // 2, 18, 4, BRASS)
    for i, caption in enumerate(CAPTIONS):
        top = PLAQUE_TOP + i * PLAQUE_STEP
        fill(pixels, PLAQUE_LEFT, top, PLAQUE_WIDTH, PLAQUE_HEIGHT, BRASS)
        left = PLAQUE_LEFT + (PLAQUE_WIDTH - word_width(caption, 3)) // 2
        write_word(pixels, caption, left, top + (PLAQUE_HEIGHT - 21) // 2, 3, INK)
    return pixels


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Data", "Gui", "Textures")
    os.makedirs(folder, exist_ok=True)
    for name, pixels in (("MainMenuBack.dds", background()), ("main_menu_panel.dds", panel())):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(dds(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
