#!/usr/bin/env python3
"""The peer of a set at one size and of a sprite sheet: the script a user would write with
Pillow. Each picture of LIST (one path a line) is opened and resized to SIZE pixels on its
longer side, its aspect kept, by Image.resize(..., LANCZOS), then

  resize: saved as PNG, the PNGs written one after another into OUT;
  sheet:  pasted into one RGBA image on a square grid of cells of SIZE pixels with one
          transparent pixel around each, centred in its cell, and the image saved as PNG to OUT.

    pillow_pictures.py resize|sheet SIZE LIST OUT
"""
import io
import math
import sys

from PIL import Image


def resized(path, size):
    picture = Image.open(path)
    width, height = picture.size
    scale = size / max(width, height)
    return picture.resize((max(1, round(width * scale)), max(1, round(height * scale))),
                          Image.LANCZOS)


def main():
    mode, size, listed, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    paths = [line for line in open(listed, encoding="utf-8").read().splitlines() if line]
    if mode == "resize":
        with open(out, "wb") as written:
            for path in paths:
                png = io.BytesIO()
                resized(path, size).save(png, "PNG")
                written.write(png.getvalue())
        return
    columns = math.ceil(math.sqrt(len(paths)))
    rows = math.ceil(len(paths) / columns)
    pitch = size + 2
    sheet = Image.new("RGBA", (columns * pitch, rows * pitch))
    for index, path in enumerate(paths):
        picture = resized(path, size)
        sheet.paste(picture, (index % columns * pitch + 1 + (size - picture.size[0]) // 2,
                              index // columns * pitch + 1 + (size - picture.size[1]) // 2))
    sheet.save(out, "PNG")


main()
