"""A COLR version 1 font for the paint tests: one colour glyph for each kind of paint, each
gradient extend mode and each composite mode checked, and glyphs whose paint graphs are to be
refused (a cycle, too deep, too many paints). Colour glyphs are 1000 units square with a clip
box of that square unless said; the tests draw them 100 pixels to the em, 10 units a pixel."""
from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.otTables import CompositeMode, PaintFormat

RED, BLUE, GREEN = 0, 1, 2
FOREGROUND = 0xFFFF
OUTLINES = {"square": (0, 0, 1000, 1000), "left": (0, 0, 500, 1000),
            "middle": (400, 400, 600, 600), "corner": (100, 100, 300, 300)}
# Rows of the font import test and the fuzz target's sequences reach these.
CODES = {0x1F600: "solid_layers", 0x2764: "sweep_repeat", 0x1F468: "composite_hsl_hue",
         0x1F469: "radial_cone", 0x1F501: "cycle", 0x1F502: "deep", 0x1F503: "many",
         0x200D: "zwj", 0xFE0F: "vs16"}


def box(left, bottom, right, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()


def solid(colour, alpha=1.0):
    return {"Format": PaintFormat.PaintSolid, "PaletteIndex": colour, "Alpha": alpha}


def glyph(outline, paint):
    return {"Format": PaintFormat.PaintGlyph, "Glyph": outline, "Paint": paint}


def red_to_blue(extend):
    return {"Extend": extend, "ColorStop": [{"StopOffset": 0, "PaletteIndex": RED},
                                            {"StopOffset": 1, "PaletteIndex": BLUE}]}


def linear(extend, x1=500, y1=0, x2=0, y2=1000):
    return glyph("square", {"Format": PaintFormat.PaintLinearGradient,
                            "ColorLine": red_to_blue(extend),
                            "x0": 0, "y0": 0, "x1": x1, "y1": y1, "x2": x2, "y2": y2})


def radial(extend, x0, r0, x1, r1):
    return glyph("square", {"Format": PaintFormat.PaintRadialGradient,
                            "ColorLine": red_to_blue(extend),
                            "x0": x0, "y0": 500, "r0": r0, "x1": x1, "y1": 500, "r1": r1})


def sweep(extend):
    return glyph("square", {"Format": PaintFormat.PaintSweepGradient,
                            "ColorLine": red_to_blue(extend),
                            "centerX": 500, "centerY": 500, "startAngle": 0, "endAngle": 180})


def middle(transform):
    transform["Paint"] = glyph("middle", solid(RED))
    return transform


def composite(mode):
    return {"Format": PaintFormat.PaintComposite, "CompositeMode": mode,
            "BackdropPaint": glyph("square", solid(RED)),
            "SourcePaint": glyph("left", solid(BLUE))}


def layers(*paints):
    return {"Format": PaintFormat.PaintColrLayers, "Layers": list(paints)}


def nested(levels):
    paint = glyph("square", solid(GREEN))
    for _ in range(levels):
        paint = {"Format": PaintFormat.PaintTranslate, "dx": 0, "dy": 0, "Paint": paint}
    return paint


def colour_glyphs():
    paints = {
        "solid_layers": layers(glyph("square", solid(RED)), glyph("left", solid(BLUE, 0.5))),
        "foreground": glyph("square", solid(FOREGROUND)),
        "linear_turned": linear("pad", x1=1000, y1=1000, x2=0, y2=1000),
        "translate": middle({"Format": PaintFormat.PaintTranslate, "dx": 300, "dy": 0}),
        "scale": middle({"Format": PaintFormat.PaintScaleAroundCenter, "scaleX": 1.5,
                         "scaleY": 1.5, "centerX": 500, "centerY": 500}),
        "rotate": middle({"Format": PaintFormat.PaintRotateAroundCenter, "angle": 45,
                          "centerX": 500, "centerY": 500}),
        "skew": middle({"Format": PaintFormat.PaintSkewAroundCenter, "xSkewAngle": 45,
                        "ySkewAngle": 0, "centerX": 500, "centerY": 500}),
        "transform": middle({"Format": PaintFormat.PaintTransform,
                             "Transform": {"xx": 2.0, "yx": 0, "xy": 0, "yy": 1.0,
                                           "dx": -500, "dy": 0}}),
        "clip": glyph("left", glyph("middle", solid(RED))),
        "colr_glyph": {"Format": PaintFormat.PaintColrGlyph, "Glyph": "solid_layers"},
        "radial_cone": radial("pad", 250, 100, 750, 100),
        "unclipped": glyph("corner", solid(GREEN)),
        "wide": glyph("square", solid(GREEN)),
        "cycle": {"Format": PaintFormat.PaintColrGlyph, "Glyph": "cycle"},
        "cycle_a": layers(glyph("square", solid(RED)),
                          {"Format": PaintFormat.PaintColrGlyph, "Glyph": "cycle_b"}),
        "cycle_b": layers(glyph("left", solid(BLUE)),
                          {"Format": PaintFormat.PaintColrGlyph, "Glyph": "cycle_a"}),
        "nested_60": nested(60),
        "deep": nested(70),
        "fan_0": glyph("corner", solid(GREEN)),
    }
    for extend in ("pad", "repeat", "reflect"):
        paints[f"linear_{extend}"] = linear(extend)
        paints[f"radial_{extend}"] = radial(extend, 500, 0, 500, 250)
        paints[f"sweep_{extend}"] = sweep(extend)
    for mode in ("dest_out", "multiply", "hsl_hue", "hsl_saturation", "hsl_color",
                 "hsl_luminosity"):
        paints[f"composite_{mode}"] = composite(CompositeMode[mode.upper()])
    # Each level draws the one below twice: 2^16 paints in all.
    for level in range(1, 17):
        below = {"Format": PaintFormat.PaintColrGlyph, "Glyph": f"fan_{level - 1}"}
        paints[f"fan_{level}"] = layers(below, dict(below))
    paints["many"] = {"Format": PaintFormat.PaintColrGlyph, "Glyph": "fan_16"}
    return paints


def colr_paint_font():
    paints = colour_glyphs()
    order = [".notdef", "zwj", "vs16"] + list(OUTLINES) + list(paints)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(CODES)
    glyphs = {name: box(0, 0, 1000, 1000) for name in order}
    glyphs["zwj"] = glyphs["vs16"] = TTGlyphPen(None).glyph()
    glyphs.update({name: box(*corners) for name, corners in OUTLINES.items()})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (1000, OUTLINES.get(name, (0,))[0]) for name in order})
    fb.setupHorizontalHeader(ascent=1000, descent=0)
    fb.setupNameTable({"familyName": "Paints", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    clips = {name: (0, 0, 1000, 1000) for name in paints if name != "unclipped"}
    clips["wide"] = (0, 0, 2000, 1000)
    fb.font["COLR"] = buildCOLR(paints, version=1, clipBoxes=clips,
                                glyphMap=fb.font.getReverseGlyphMap())
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0),
                                  (0.0, 1.0, 0.0, 1.0)]])
    return fb.font
