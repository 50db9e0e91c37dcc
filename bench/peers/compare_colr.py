#!/usr/bin/env python3
"""Checks zephrane-batch's drawing of a COLR version 1 font against Skia's
(skia_colr_pictures.mjs), for a sample of the emoji test file's sequences:
    compare_colr.py ZEPHRANE_BATCH TEST_FILE WORK_DIR FONT... [--sample N]
The fonts (the files of one web font split by code point) are imported together as one vendor's
font, as a user gives them; each is also imported on its own, to tell the peer which file draws a
sequence: the first that gives it a picture, on both sides. Both pictures are cropped
to the pixels with any alpha and laid top left on one another; the figure of a sequence is the
mean difference of the premultiplied channels over the pixels of the larger, in 255ths. Prints
how many are within 12/255 and the worst."""
import subprocess
import sys
from pathlib import Path

from PIL import Image

LIMIT = 12
PEER = Path(__file__).with_name("skia_colr_pictures.mjs")


def premultiplied_crop(path):
    image = Image.open(path).convert("RGBA")
    box = image.getchannel("A").getbbox()
    if box is None:
        return None
    image = image.crop(box)
    pixels = [(r * a / 255, g * a / 255, b * a / 255, a) for r, g, b, a in image.getdata()]
    return image.width, image.height, pixels


def difference(ours, theirs):
    width, height = max(ours[0], theirs[0]), max(ours[1], theirs[1])

    def at(picture, x, y):
        w, h, pixels = picture
        return pixels[y * w + x] if x < w and y < h else (0, 0, 0, 0)

    total = 0.0
    for y in range(height):
        for x in range(width):
            a, b = at(ours, x, y), at(theirs, x, y)
            total += sum(abs(p - q) for p, q in zip(a, b))
    return total / (width * height * 4)


def main():
    args = sys.argv[1:]
    sample = 300
    if "--sample" in args:
        at = args.index("--sample")
        sample = int(args[at + 1])
        del args[at:at + 2]
    batch, test_file, work, *fonts = args
    work = Path(work)
    together = work / "ours"
    command = [batch, "import", test_file, "--out", str(together), "--quiet"]
    for font in fonts:
        command += ["--font", f"Goog={font}"]
    subprocess.run(command, check=True)
    drawn_by = {}
    for index, font in enumerate(fonts):
        out = work / f"ours{index}"
        subprocess.run([batch, "import", test_file, "--font", f"Goog={font}", "--out", str(out),
                        "--quiet"], check=True)
        for picture in sorted((out / "pictures" / "Goog").glob("*.png")):
            drawn_by.setdefault(picture.name, index)
    names = sorted(drawn_by)
    step = max(1, len(names) // sample)
    chosen = names[::step][:sample]
    listing = work / "sample.txt"
    listing.write_text("".join(f"{name}\t{drawn_by[name]}\n" for name in chosen))
    skia = work / "skia"
    subprocess.run(["node", str(PEER), test_file, str(skia), *fonts, "--only", str(listing)],
                   check=True, cwd=PEER.parent)
    figures = []
    for name in chosen:
        ours_path = together / "pictures" / "Goog" / name
        ours = premultiplied_crop(ours_path) if ours_path.exists() else None
        theirs_path = skia / name
        theirs = premultiplied_crop(theirs_path) if theirs_path.exists() else None
        if ours is None or theirs is None:
            figures.append((255.0, name))
            continue
        figures.append((difference(ours, theirs), name))
    within = sum(1 for figure, _ in figures if figure <= LIMIT)
    figures.sort(reverse=True)
    mean = sum(figure for figure, _ in figures) / len(figures)
    drawn_together = len(list((together / "pictures" / "Goog").glob("*.png")))
    print(f"{len(names)} sequences drawn as one glyph, {drawn_together} by the files as one "
          f"vendor's font, {len(chosen)} compared with Skia")
    print(f"within {LIMIT}/255: {within} of {len(chosen)} ({100 * within / len(chosen):.1f} %); "
          f"mean difference {mean:.2f}/255, median {figures[len(figures) // 2][0]:.2f}/255")
    for figure, name in figures[:10]:
        print(f"  {figure:6.2f}  {name}")


if __name__ == "__main__":
    main()
