#!/usr/bin/env python3
"""The peer of the font import: the hand-written script a user would write today. Reads the
fully-qualified sequences of the emoji test file, shapes each with hb-shape (one run over a file
of all of them, default ignorables removed), and for each sequence drawn as one glyph writes
OUT/<code>.png: a bitmap font's PNG as fontTools reads it from CBDT or sbix (largest strike), or
a COLR font's glyph drawn by FreeType's Python binding SIZE pixels to the em, straight alpha.

    font_pictures.py FONT EMOJI_TEST_FILE OUT [SIZE]
"""
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

from fontTools.ttLib import TTFont


def sequences(test_file):
    for line in Path(test_file).read_text(encoding="utf-8").splitlines():
        if "; fully-qualified" in line and not line.startswith("#"):
            yield [int(point, 16) for point in line.split(";")[0].split()]


def shaped_glyphs(font_path, texts):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as lines:
        lines.write("\n".join(texts) + "\n")
        lines.flush()
        out = subprocess.run(["hb-shape", "--remove-default-ignorables", "--no-glyph-names",
                              "--no-positions", "--no-clusters", "--text-file", lines.name,
                              font_path], check=True, capture_output=True, text=True).stdout
    return [[int(glyph) for glyph in line.strip("[]").split("|") if glyph]
            for line in out.splitlines()]


def bitmap_pictures(font):
    if "CBDT" in font:
        strikes = font["CBDT"].strikeData
        sizes = [strike.bitmapSizeTable.ppemY for strike in font["CBLC"].strikes]
        strike = strikes[sizes.index(max(sizes))]
        return lambda name: strike[name].imageData if name in strike else None
    strikes = font["sbix"].strikes
    strike = strikes[max(strikes)]

    def picture(name):
        glyph = strike.glyphs.get(name)
        return glyph.imageData if glyph is not None and glyph.graphicType == "png " else None
    return picture


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


# FreeType's colour bitmaps, which the Python binding's enumeration predates.
FT_PIXEL_MODE_BGRA = 7


def drawn_pictures(font_path, size):
    import freetype
    face = freetype.Face(font_path)
    face.set_pixel_sizes(0, size)

    def picture(glyph):
        face.load_glyph(glyph, freetype.FT_LOAD_COLOR | freetype.FT_LOAD_RENDER)
        bitmap = face.glyph.bitmap
        if bitmap.pixel_mode != FT_PIXEL_MODE_BGRA or not bitmap.width:
            return None
        data = bytes(bitmap.buffer)
        rows = []
        for y in range(bitmap.rows):
            row = bytearray()
            for x in range(bitmap.width):
                b, g, r, a = data[y * bitmap.pitch + 4 * x: y * bitmap.pitch + 4 * x + 4]
                straight = (lambda c: min(255, (c * 255 + a // 2) // a)) if a else (lambda c: 0)
                row += bytes((straight(r), straight(g), straight(b), a))
            rows.append(bytes(row))
        return png(bitmap.width, bitmap.rows, rows)
    return picture


def main():
    font_path, test_file, out = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    size = int(sys.argv[4]) if len(sys.argv) > 4 else 72
    out.mkdir(parents=True, exist_ok=True)
    codes = list(sequences(test_file))
    glyphs = shaped_glyphs(font_path, ["".join(map(chr, code)) for code in codes])
    font = TTFont(font_path, lazy=True)
    if "CBDT" in font or "sbix" in font:
        by_name = bitmap_pictures(font)
        picture_of = lambda glyph: by_name(font.getGlyphName(glyph))
    else:
        picture_of = drawn_pictures(font_path, size)
    for code, shaped in zip(codes, glyphs):
        if len(shaped) != 1 or shaped[0] == 0:
            continue
        picture = picture_of(shaped[0])
        if picture:
            (out / ("-".join(f"{point:x}" for point in code) + ".png")).write_bytes(picture)


if __name__ == "__main__":
    main()
