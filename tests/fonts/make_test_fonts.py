#!/usr/bin/env python3
"""Writes the small colour emoji fonts that the font tests read, into the folder given:
strikes.ttf (sbix: PNG strikes of 32 and 64 pixels, a ZWJ sequence drawn as one glyph, a JPEG
glyph), layers.ttf (COLR version 0 with a CPAL palette) and collection.ttc (both as faces 0
and 1), plain.ttf, the same glyphs without colour, and svg.ttf, whose grinning face is only
an SVG document; paints.ttf, the COLR version 1 font of colr_paint_font.py; and the small
hostile fonts of hostile_fonts.py, each drawing a few emoji: big-layer.ttf, shared-layers.ttf,
heavy-layers.ttf, broken-idat.ttf and jpeg-as-png.ttf; layers.woff, layers.woff2 and
paints.woff2, the same fonts as web fonts; split-1.ttf and split-2.ttf, the layered font split
in two files by code point."""
import struct
import sys
import zlib
from pathlib import Path

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike as SbixStrike

from colr_paint_font import box, colr_paint_font

UNITS = 1000
CODES = {0x1F600: "grin", 0x1F468: "man", 0x1F469: "woman", 0x200D: "zwj", 0xFE0F: "vs16",
         0x2764: "heart", 0x1F4A9: "poo"}
ORDER = [".notdef", "grin", "man", "woman", "zwj", "vs16", "heart", "poo", "family", "red",
         "blue"]


def png(width, height, rgba):
    """A PNG of one colour, written by hand so that the fixture needs nothing but fontTools."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + bytes(rgba) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def builder(name):
    fb = FontBuilder(UNITS, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap(CODES)
    empty = TTGlyphPen(None).glyph()
    glyphs = {name: box(100, 0, 900, 800) for name in ORDER}
    glyphs["zwj"] = glyphs["vs16"] = empty
    glyphs["red"] = box(100, 0, 600, 800)
    glyphs["blue"] = box(400, 0, 900, 800)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (0, 0) if name in ("zwj", "vs16") else
                               (1000, 400 if name == "blue" else 100) for name in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, "feature ccmp { sub man zwj woman by family; } ccmp;")
    return fb


# The pictures of each strike: each glyph's own colour, so that a test can tell them apart.
def strike_pictures(ppem):
    pictures = {}
    for index, name in enumerate(["grin", "man", "woman", "heart", "family"]):
        pictures[name] = png(ppem + index, ppem, (40 * index, 255 - ppem, ppem, 255))
    return pictures


def strikes_font():
    fb = builder("Strikes")
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    sbix.strikes = {}
    for ppem in (32, 64):
        strike = SbixStrike(ppem=ppem, resolution=72)
        for name, data in strike_pictures(ppem).items():
            strike.glyphs[name] = SbixGlyph(glyphName=name, graphicType="png ", imageData=data)
        # A glyph stored as JPEG, which is given no picture.
        strike.glyphs["poo"] = SbixGlyph(glyphName="poo", graphicType="jpg ",
                                         imageData=b"\xff\xd8\xff\xe0not a real jpeg\xff\xd9")
        sbix.strikes[ppem] = strike
    fb.font["sbix"] = sbix
    return fb.font


def layers_font():
    fb = builder("Layers")
    # Red, then half-transparent blue over it; "heart" has no layers.
    fb.font["COLR"] = buildCOLR({name: [("red", 0), ("blue", 1)]
                                 for name in ("grin", "man", "woman", "family", "poo")}, version=0)
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 0.5)]])
    return fb.font


def svg_font():
    fb = builder("Svg")
    svg = newTable("SVG ")
    glyph = fb.font.getGlyphID("grin")
    svg.docList = [(f'<svg xmlns="http://www.w3.org/2000/svg"><rect id="glyph{glyph}" '
                    'width="800" height="800" fill="red"/></svg>', glyph, glyph)]
    fb.font["SVG "] = svg
    return fb.font


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    strikes = strikes_font()
    strikes.save(out / "strikes.ttf")
    layers = layers_font()
    layers.save(out / "layers.ttf")
    builder("Plain").save(out / "plain.ttf")
    svg_font().save(out / "svg.ttf")
    colr_paint_font().save(out / "paints.ttf")
    collection = TTCollection()
    collection.fonts = [strikes, layers]
    collection.save(out / "collection.ttc")
    import hostile_fonts
    codes = hostile_fonts.SMALL_CODES
    hostile_fonts.big_layer(codes).save(out / "big-layer.ttf")
    hostile_fonts.shared_layers(codes).save(out / "shared-layers.ttf")
    hostile_fonts.heavy_layers(codes).save(out / "heavy-layers.ttf")
    hostile_fonts.strikes(codes, hostile_fonts.BROKEN_IDAT).save(out / "broken-idat.ttf")
    hostile_fonts.strikes(codes, hostile_fonts.JPEG).save(out / "jpeg-as-png.ttf")
    # The same fonts as web fonts, unpacked by FreeType.
    for name, flavour in (("layers", "woff"), ("layers", "woff2"), ("paints", "woff2")):
        web = TTFont(out / f"{name}.ttf")
        web.flavor = flavour
        web.save(out / f"{name}.{flavour}")
    # The layered font split in two files by code point, as web fonts are: the family's
    # ligature only in the second, the man and the woman in both.
    for part, codes in (("split-1", [0x1F600, 0x1F468, 0x1F469]),
                        ("split-2", [0x1F468, 0x1F469, 0x200D, 0xFE0F, 0x2764, 0x1F4A9])):
        subsetter = Subsetter(Options(layout_features=["*"], name_IDs=["*"]))
        subsetter.populate(unicodes=codes)
        font = TTFont(out / "layers.ttf")
        subsetter.subset(font)
        font.save(out / f"{part}.ttf")
    # Each strike's pictures as the font stores them, for the tests to compare with.
    for ppem in (32, 64):
        for name, data in strike_pictures(ppem).items():
            (out / f"{name}-{ppem}.png").write_bytes(data)


if __name__ == "__main__":
    main()
