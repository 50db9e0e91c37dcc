#!/usr/bin/env python3
"""Writes a COLR version 0 font for the benchmark: one glyph for each fully-qualified sequence of
the emoji test file (single code points through cmap, sequences through GSUB ligatures), each of
four layers taken from a pool of shapes, with a palette of 16 colours.

    make_colr_font.py EMOJI_TEST_FILE OUT.ttf
"""
import math
import sys
from pathlib import Path

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

SHAPES = 64


def shape(index):
    """A star or polygon of 5 to 12 points, of its own size and place on the 1000-unit em."""
    pen = TTGlyphPen(None)
    points = 5 + index % 8
    cx, cy = 300 + (index * 37) % 400, 300 + (index * 53) % 400
    outer, inner = 150 + (index * 29) % 250, 60 + (index * 17) % 120
    for step in range(points * 2):
        radius = outer if step % 2 == 0 else inner
        angle = math.pi * step / points
        point = (round(cx + radius * math.cos(angle)), round(cy + radius * math.sin(angle)))
        if step == 0:
            pen.moveTo(point)
        else:
            pen.lineTo(point)
    pen.closePath()
    return pen.glyph()


def main():
    sequences = []
    for line in Path(sys.argv[1]).read_text(encoding="utf-8").splitlines():
        if "; fully-qualified" in line and not line.startswith("#"):
            sequences.append([int(point, 16) for point in line.split(";")[0].split()])
    points = sorted({point for sequence in sequences for point in sequence})
    cmap = {point: f"u{point:X}" for point in points}
    emoji = [f"e{index}" for index in range(len(sequences))]
    layers = [f"layer{index}" for index in range(SHAPES)]
    order = [".notdef"] + [cmap[point] for point in points] + emoji + layers
    empty = TTGlyphPen(None).glyph()
    glyphs = {name: empty for name in order}
    for index, name in enumerate(layers):
        glyphs[name] = shape(index)
    for name in emoji:
        glyphs[name] = shape(0)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (1000, getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=900, descent=-100)
    fb.setupNameTable({"familyName": "Bench Layers", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    rules = []
    for sequence, name in zip(sequences, emoji):
        if len(sequence) == 1:
            continue
        rules.append(f"sub {' '.join(cmap[point] for point in sequence)} by {name};")
    # A single code point draws its own emoji glyph.
    singles = [f"sub {cmap[s[0]]} by {name};" for s, name in zip(sequences, emoji) if len(s) == 1]
    addOpenTypeFeaturesFromString(
        fb.font, "feature ccmp {\n" + "\n".join(rules) + "\n} ccmp;\n"
        "feature rlig {\n" + "\n".join(singles) + "\n} rlig;\n")
    fb.font["COLR"] = buildCOLR({name: [(layers[(index * 7 + k * 13) % SHAPES], (index + k) % 16)
                                        for k in range(4)]
                                 for index, name in enumerate(emoji)}, version=0)
    fb.font["CPAL"] = buildCPAL([[((i * 53 % 256) / 255, (i * 97 % 256) / 255,
                                   (i * 151 % 256) / 255, 1.0 if i % 3 else 0.6)
                                  for i in range(16)]])
    fb.font.save(sys.argv[2])


if __name__ == "__main__":
    main()
