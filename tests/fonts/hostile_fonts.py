#!/usr/bin/env python3
"""Writes colour emoji fonts made to cost an import dear or to be taken for what they are not, for
the font tests (make_test_fonts.py writes the small ones at build time) and the benchmarks (the
large ones, at full size, for the whole emoji test file):

    hostile_fonts.py KIND OUT [EMOJI_TEST_FILE]

KIND is one of
  big-layer      COLR version 0 at 16 units to the em, every glyph one layer of +-3,500 units:
                 31,500 pixels a side at 72 px to the em
  shared-layers  COLR version 0, every glyph's layers one shared list of 65,535
  heavy-layers   COLR version 0, every glyph nine layers of the whole em: at 4096 px to the
                 em, more work than one glyph may take
  em-layer       COLR version 0, every glyph one layer of the whole em: at 4096 px to the em,
                 the most a glyph is drawn at, glyph after glyph
  many-layers    COLR version 0, every glyph 4,096 small layers, the most a glyph is drawn with
  dense-layers   COLR version 0, every glyph 16 layers of 30,000 points each
  big-png        sbix, every code the one glyph whose PNG holds 65 MB
  broken-idat    sbix, every code one glyph whose PNG has a sound header over a broken IDAT
  jpeg-as-png    sbix, every code one glyph whose graphic says PNG and holds a JPEG
  faces          a collection of 65,537 faces: face 0 of PNG strikes, every other one of COLR
                 layers, all sharing their tables (2 MB, as FreeType wants 32 bytes a face)

Each code point of the fully-qualified lines of EMOJI_TEST_FILE, or of a few emoji without it,
draws a glyph of its own."""
import math
import struct
import sys
import zlib
from pathlib import Path

from fontTools.colorLib.builder import buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike as SbixStrike

from colr_paint_font import box

SMALL_CODES = [0x1F600, 0x1F601, 0x1F602, 0x2764, 0x1F4A9, 0x1F468, 0x1F469, 0x1F44D]
# Code points that shaping leaves out (joiners, variation selectors, tags), never a glyph.
IGNORED = {0x200D, 0xFE0F, 0xFE0E, 0x20E3} | set(range(0xE0020, 0xE0080))


def codes_of(test_file):
    if not test_file:
        return SMALL_CODES
    points = set()
    for line in Path(test_file).read_text(encoding="utf-8").splitlines():
        if "; fully-qualified" in line and not line.startswith("#"):
            points.update(int(point, 16) for point in line.split(";")[0].split())
    return sorted(points - IGNORED)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(side, idat=None, extra=b""):
    """An RGBA PNG of one colour; `idat` in place of its pixels' data, `extra` as a chunk."""
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    pixels = zlib.compress((b"\0" + b"\xff\x80\x00\xff" * side) * side)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + (chunk(b"zzZz", extra) if extra else b"")
            + chunk(b"IDAT", pixels if idat is None else idat) + chunk(b"IEND", b""))


def square(low, high):
    return box(low, low, high, high)


def builder(codes, units, extra_glyphs, extent, glyphs_for_codes=None):
    """A font whose each code draws a glyph of its own (e0, e1, ...), or one of the first
    `glyphs_for_codes` glyphs, and the glyphs given."""
    names = [f"e{index}" for index in range(glyphs_for_codes or len(codes))]
    order = [".notdef"] + names + list(extra_glyphs)
    fb = FontBuilder(units, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: names[index % len(names)] for index, code in enumerate(codes)})
    glyphs = {name: square(*extent) for name in [".notdef"] + names}
    glyphs.update(extra_glyphs)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (units, 0) for name in order})
    fb.setupHorizontalHeader(ascent=units, descent=0)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb, names


def colr_v0(font, layers_of):
    """A COLR version 0 table written as its bytes: `layers_of` maps a base glyph to the index
    of its first layer and their count, after which come the layer records (glyph, colour)."""
    bases, records = layers_of
    base_bytes = b"".join(struct.pack(">HHH", font.getGlyphID(name), first, count)
                          for name, first, count in sorted(bases, key=lambda b: font.getGlyphID(b[0])))
    layer_bytes = b"".join(struct.pack(">HH", font.getGlyphID(name), colour)
                           for name, colour in records)
    header = 14
    table = DefaultTable("COLR")
    table.data = (struct.pack(">HHIIH", 0, len(bases), header, header + len(base_bytes),
                              len(records)) + base_bytes + layer_bytes)
    font["COLR"] = table
    font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 0.5)]])


def layered(codes, units, layer, count):
    """COLR version 0: every code's glyph drawn with `count` layers of the one glyph `layer`,
    of colours in turn, at `units` to the em."""
    fb, names = builder(codes, units, {"layer": layer}, (0, units))
    colr_v0(fb.font, ([(name, 0, count) for name in names],
                      [("layer", index % 2) for index in range(count)]))
    return fb.font


def star(points):
    """A star of `points` points, its edges a pixel or less apart at 72 px."""
    pen = TTGlyphPen(None)
    for step in range(points):
        angle = 2 * math.pi * step / points
        radius = 450 if step % 2 == 0 else 400
        point = (round(500 + radius * math.cos(angle)), round(500 + radius * math.sin(angle)))
        (pen.moveTo if step == 0 else pen.lineTo)(point)
    pen.closePath()
    return pen.glyph()


def big_layer(codes):
    return layered(codes, 16, square(-3500, 3500), 1)


def shared_layers(codes):
    return layered(codes, 1000, square(100, 900), 65535)


def heavy_layers(codes):
    return layered(codes, 1000, square(0, 1000), 9)


def strikes(codes, picture, glyphs=None):
    """sbix: one strike of 64 pixels, every code's glyph the same graphic; all codes drawn by
    `glyphs` glyphs when given, each with a copy of the graphic."""
    fb, names = builder(codes, 1000, {}, (0, 1000), glyphs)
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    strike = SbixStrike(ppem=64, resolution=72)
    for name in names:
        strike.glyphs[name] = SbixGlyph(glyphName=name, graphicType="png ", imageData=picture)
    sbix.strikes = {64: strike}
    fb.font["sbix"] = sbix
    return fb.font


# A PNG whose header is sound and whose pixels' data is no zlib stream.
BROKEN_IDAT = png(64, idat=b"\x5a" * 64)
# A JPEG's start and end around bytes that are no picture, as a damaged download leaves them.
JPEG = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb" + b"\x00" * 40


def faces(out):
    """Face 0 is of PNG strikes and every other face of COLR layers, both written once: the
    collection's 65,537 offsets point at two table directories."""
    import io

    import make_test_fonts

    fonts = []
    for font in (make_test_fonts.strikes_font(), make_test_fonts.layers_font()):
        data = io.BytesIO()
        font.save(data)
        fonts.append(data.getvalue() + b"\0" * (-len(data.getvalue()) % 4))
    count = 65537
    start = 12 + 4 * count
    at = [start, start + len(fonts[0])]
    body = b""
    for offset, data in zip(at, fonts):
        tables = struct.unpack(">H", data[4:6])[0]
        data = bytearray(data)
        for table in range(tables):
            record = 12 + 16 * table
            data[record + 8:record + 12] = struct.pack(">I", struct.unpack(
                ">I", data[record + 8:record + 12])[0] + offset)
        body += bytes(data)
    header = b"ttcf" + struct.pack(">HHI", 1, 0, count) + struct.pack(">I", at[0]) + \
        struct.pack(">I", at[1]) * (count - 1)
    # FreeType takes a collection of N faces only from a file of 32 N bytes or more.
    data = header + body
    Path(out).write_bytes(data + b"\0" * max(0, 32 * count - len(data)))


def main():
    kind, out = sys.argv[1], sys.argv[2]
    codes = codes_of(sys.argv[3] if len(sys.argv) > 3 else None)
    if kind == "big-layer":
        big_layer(codes).save(out)
    elif kind == "shared-layers":
        shared_layers(codes).save(out)
    elif kind == "heavy-layers":
        heavy_layers(codes).save(out)
    elif kind == "em-layer":
        layered(codes, 1000, square(0, 1000), 1).save(out)
    elif kind == "many-layers":
        layered(codes, 1000, square(100, 110), 4096).save(out)
    elif kind == "dense-layers":
        layered(codes, 1000, star(30000), 16).save(out)
    elif kind == "big-png":
        strikes(codes, png(64, extra=b"\0" * (65 * 1024 * 1024)), 1).save(out)
    elif kind == "broken-idat":
        strikes(codes, BROKEN_IDAT).save(out)
    elif kind == "jpeg-as-png":
        strikes(codes, JPEG).save(out)
    elif kind == "faces":
        faces(out)
    else:
        sys.exit(f"unknown kind {kind}")


if __name__ == "__main__":
    main()
