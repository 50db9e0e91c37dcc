#!/usr/bin/env python3
"""Runs zephrane-batch on hostile and unusual inputs at full size and prints, for each, the exit
code, the wall time and the peak memory (maximum resident set) of the process, beside the bound
that the input's size allows. The peak is GNU time's (/usr/bin/time, Debian's `time`): a process
forked from this script would count the script's own memory as its own.

    hostile_inputs.py BATCH WORK_FOLDER
"""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

batch, work = sys.argv[1], sys.argv[2]
MB = 1024 * 1024


def path(name):
    return os.path.join(work, name)


def write(name, data):
    with open(path(name), "wb") as out:
        out.write(data)
    return path(name)


def run(label, arguments, bound_factor, input_bytes, stdin=None, bound=None):
    """Runs one case and prints its row; `bound` (a text) stands for the memory bound where the
    case is bound by something else. Returns standard output."""
    with tempfile.NamedTemporaryFile() as peak_file:
        start = time.monotonic()
        process = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak_file.name, batch]
                                 + arguments, stdin=stdin, capture_output=True)
        seconds = time.monotonic() - start
        peak = int(open(peak_file.name).read().split()[-1]) / 1024  # kB to MB
    if bound is None:
        bound = f"{bound_factor * input_bytes / MB + 100:.0f} MB"
    message = process.stderr.decode(errors="replace").strip().splitlines()
    print(f"| {label} | {input_bytes / MB:.1f} MB | {process.returncode} | {seconds:.2f} s | "
          f"{peak:.0f} MB | {bound} | {message[-1][:90] if message else ''} |")
    return process.stdout


emoji_fields = (b'<field name="No" kind="Integer"/>\n<field name="Code" kind="String" width="128"/>\n'
                b'<field name="Name" kind="String" width="160"/>\n<field name="Image" kind="Graphic"/>\n')


def xml_packet(fields, records, root=b""):
    return (b'<datapacket format="zephrane" version="1"' + root + b">\n<fields>\n" + fields +
            b"</fields>\n<records>\n" + records + b"</records>\n</datapacket>\n")


print("| Input | Size | Exit | Time | Peak memory | Bound | Last line of standard error |")
print("|---|---|---|---|---|---|---|")

fields = emoji_fields + b"".join(b'<field name="f%d" kind="Integer"/>\n' % i for i in range(4, 1024))
many = write("many.xml", xml_packet(fields, b"<record/>" * 115_000))
run("XML: 1,024 fields, 115,000 empty records", ["dump", many], 16, os.path.getsize(many))

header = b"ZDPK" + struct.pack("<HH", 1, 1024)
for index in range(1024):
    name = [b"No", b"Code", b"Name", b"Image"][index] if index < 4 else b"f%d" % index
    kind = 2 if index in (1, 2) else 5 if index == 3 else 1
    header += struct.pack("<BH", kind, len(name)) + name + struct.pack("<I", 128 if kind == 2 else 0)
records = 10 * MB // 128
nulls = write("nulls.cds", header + struct.pack("<I", records) + b"\xff" * (128 * records))
run("binary: all-null records of 1,024 fields", ["dump", nulls], 16, os.path.getsize(nulls))

attributes = b"".join(b' a%d=""' % i for i in range(200_000))
wide = write("wide.xml", xml_packet(emoji_fields, b"<record" + attributes + b"/>\n"))
run("XML: a record with 200,000 attributes", ["dump", wide], 16, os.path.getsize(wide))
wide_root = write("wide-root.xml", xml_packet(emoji_fields, b'<record No="1"/>\n', attributes))
run("XML: a root with 200,000 attributes", ["dump", wide_root], 16, os.path.getsize(wide_root))

long_name = write("long-name.xml", xml_packet(b'<field name="' + b"n" * MB + b'" kind="Integer"/>\n', b""))
run("XML: a 1 MB field name", ["dump", long_name], 16, os.path.getsize(long_name))

del fields, attributes

# Memory counted before it is taken: null and empty records, which cost far more than their bytes.
emoji_header = b"ZDPK" + struct.pack("<HH", 1, 4) + b"".join(
    struct.pack("<BH", kind, len(name)) + name + struct.pack("<I", width)
    for name, kind, width in ((b"No", 1, 0), (b"Code", 2, 128), (b"Name", 2, 160), (b"Image", 5, 0)))
null_records = 7 * MB // 2
nulls = write("nulls-3.5.cds", emoji_header + struct.pack("<I", null_records) + b"\x0f" * null_records)
run("binary: 3.5 MB of null records, `convert`", ["convert", nulls, path("nulls.xml")], 16,
    os.path.getsize(nulls))
# dump writes each line as it reads its record: 5,000,000 lines, 75 MB of output, in flat memory.
five_million = write("nulls-5m.cds", emoji_header + struct.pack("<I", 5_000_000) + b"\x0f" * 5_000_000)
run("binary: 5,000,000 null records, `dump` (bound: 64 MB)", ["dump", five_million], 0,
    os.path.getsize(five_million),
    bound="64 MB")
empty = write("empty.xml", xml_packet(emoji_fields, b"<record/>" * (20 * MB // 9)))
run("XML: 20 MB of empty records", ["dump", empty], 16, os.path.getsize(empty))

# Values longer than their fields, refused before they are loaded.
long_code = write("long-code.cds", emoji_header + struct.pack("<I", 1) + b"\x0c" + struct.pack("<iI", 1, 8 * MB)
                  + b"c" * (8 * MB))
run("binary: an 8 MB Code in a field of 128 bytes", ["dump", long_code], 16,
    os.path.getsize(long_code))
long_name = write("long-name-value.xml", xml_packet(emoji_fields, b'<record No="1" Name="' + b"n" * (8 * MB) + b'"/>\n'))
run("XML: an 8 MB Name in a field of 160 bytes, `convert`",
    ["convert", long_name, path("long.cds")], 16, os.path.getsize(long_name))

# Failures never pass for successes.
latin1 = write("latin1.xml", b'<?xml version="1.0" encoding="ISO-8859-1"?>\n' +
               xml_packet(emoji_fields, b'<record No="1" Name="caf\xe9"/>\n'))
run("XML declaring ISO-8859-1", ["dump", latin1], 16, os.path.getsize(latin1))

# Terminal escapes: dump escapes them, so that its output holds no control byte but tab and line
# feed, and every record is one line.
escape = b"\x1b]0;owned\x07\x1b[2J\xc2\x9b31m\tend\nline\r\xff"
escapes = write("escapes.xml", xml_packet(emoji_fields, b"".join(
    b'<record No="%d" Code.base64="%s" Name.base64="%s"/>\n' % (n, base64.b64encode(escape),
                                                              base64.b64encode(escape))
    for n in range(1000))))
out = run("XML: 1,000 records of terminal escapes, `dump`", ["dump", escapes], 16,
          os.path.getsize(escapes))
raw = sum(1 for byte in out if byte < 0x20 and byte not in b"\t\n" or byte == 0x7f)
lines = out.count(b"\n")
print(f"|   `dump` printed {lines} lines for 1,000 records and {raw} raw control bytes | | | | | | |")

# extract: names for repeated numbers in linear time.
ones = write("ones.cds", emoji_header + struct.pack("<I", 20000)
             + (b"\x06" + struct.pack("<iI", 1, 1) + b"p") * 20000)
folder = path("ones")
run("`extract`: 20,000 records numbered 1", ["extract", ones, folder], 0, os.path.getsize(ones),
    bound="time ≤ 5 s")
shutil.rmtree(folder)


def write_repeated(name, head, piece, total, tail=b""):
    """Writes a large file a megabyte at a time, so that this script stays small: a child
    process starts with its parent's peak memory as its own."""
    block = piece * (MB // len(piece))
    with open(path(name), "wb") as out:
        out.write(head)
        for _ in range(total // len(block)):
            out.write(block)
        out.write(tail)
    return path(name)


line = b"1;U+1F600;-;-;-;-;-;-;-;grinning face with smiling eyes\n"
for megabytes in (20, 100):
    # The first NUL ends the text after one row; the rest is never decoded.
    nul = write_repeated(f"nul{megabytes}.csv", b"h\n" + line, line + b"\0", megabytes * MB)
    run(f"chart: {megabytes} MB, a NUL after every line", ["check", "--chart", nul, "--pictures", work,
        "--vendor", "Appl"], 4, os.path.getsize(nul))
big = write_repeated("big.csv", b"h\n", line, 1024 * MB, b"end\n")
run("chart: 1 GiB of lines", ["check", "--chart", big, "--pictures", work, "--vendor", "Appl"], 4,
    os.path.getsize(big))
os.remove(big)

generated = path("example.cds")
source = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
subprocess.run([batch, "generate", "--chart", f"{source}/emoji-chart.csv", "--pictures",
                f"{source}/pictures", "--vendor", "Goog", "--markup", "--out", generated], check=True,
               stderr=subprocess.DEVNULL)
feeder = subprocess.Popen(["cat", generated], stdout=subprocess.PIPE)
run("binary data-packet file from a pipe (dump -)", ["dump", "-"], 16, os.path.getsize(generated),
    stdin=feeder.stdout)
feeder.wait()

# Links out of the picture folder: one problem, whatever lies at their ends.
outside = path("outside")
pictures = path("link-pictures")
shutil.rmtree(pictures, ignore_errors=True)
os.makedirs(f"{outside}/folder", exist_ok=True)
os.makedirs(pictures)
open(f"{outside}/secret.png", "wb").write(b"private")
open(f"{outside}/forbidden.png", "wb").write(b"private")
os.chmod(f"{outside}/forbidden.png", 0)
targets = {"file": f"{outside}/secret.png", "missing": f"{outside}/missing.png",
           "folder": f"{outside}/folder", "forbidden": f"{outside}/forbidden.png", "device": "/dev/zero"}
with open(path("links.csv"), "w") as chart:
    chart.write("h\n")
    for row, (name, target) in enumerate(targets.items(), 1):
        os.symlink(target, f"{pictures}/{name}.png")
        chart.write(f"{row};U+1F600;{name}.png;-;-;-;-;-;-;n\n")
    chart.write("end\n")
problems = run("`check`: links out of the folder to a file, nothing, a folder, a forbidden file, a device",
               ["check", "--chart", path("links.csv"), "--pictures", pictures, "--vendor", "Appl"],
               4, os.path.getsize(path("links.csv")))
for line in problems.decode().splitlines()[1:]:
    print(f"|   {line.replace(chr(9), ' · ')} | | | | | | |")

# Colour emoji fonts made to cost an import dear (tests/fonts/hostile_fonts.py), each with the
# whole emoji test file where Debian's unicode-data has it, and with 8 rows of it: bounded before
# anything is drawn, every picture checked as `check` reads it.
test_file = "/usr/share/unicode/emoji/emoji-test.txt"
if os.path.exists(test_file):
    fonts = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "fonts",
                         "hostile_fonts.py")
    with open(test_file, encoding="utf-8") as whole:
        eight = "".join(line for line in whole if "; fully-qualified" in line
                        and len(line.split(";")[0].split()) == 1)
    eight = write("eight.txt", "".join(eight.splitlines(True)[:8]).encode())
    for kind, label in (("big-layer", "COLR: one layer of +-3,500 units at 16 units to the em "
                                      "(31,500 px at 72 px), every glyph"),
                        ("shared-layers", "COLR: every glyph's layers one list of 65,535"),
                        ("heavy-layers", "COLR: nine layers of the whole em, drawn at 4096 px"),
                        ("em-layer", "COLR: one layer of the whole em, drawn at 4096 px"),
                        ("many-layers", "COLR: 4,096 small layers a glyph"),
                        ("dense-layers", "COLR: 16 layers of 30,000 points a glyph"),
                        ("broken-idat", "sbix: a sound PNG header over a broken IDAT"),
                        ("big-png", "sbix: one stored PNG of 65 MB for every code")):
        font = path(f"{kind}.ttf")
        subprocess.run(["/usr/bin/python3", fonts, kind, font, test_file], check=True)
        size = ["--size", "4096"] if kind in ("heavy-layers", "em-layer") else []
        for rows, label_rows in ((eight, "8 rows"), (test_file, "the test file")):
            out = path("font-out")
            run(f"{label}, {label_rows}", ["import", rows, "--font", f"Twtr={font}", "--out", out,
                                          "--quiet"] + size, 0, os.path.getsize(font),
                bound="512 MB")
            shutil.rmtree(out, ignore_errors=True)
        os.remove(font)

# SVG sets: one hostile file among the set's, drawn at the size given; each refused before
# librsvg draws it, or drawn within its bound of time and memory.
svg_test_file = write("svg-emoji-test.txt", b"1F600 ; fully-qualified # x E1.0 grinning face\n")
svg_start = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'
use_bomb = svg_start + b'<rect id="l0" width="1" height="1"/>' + b"".join(
    b'<g id="l%d">' % level + b'<use href="#l%d"/>' % (level - 1) * 10 + b"</g>"
    for level in range(1, 10)) + b"</svg>"
blurs = (svg_start + b'<filter id="f" x="-1" y="-1" width="3" height="3">' +
         b'<feGaussianBlur stdDeviation="30"/>' * 8 + b"</filter>" +
         b'<rect width="100" height="100" fill="red" filter="url(#f)" opacity="0.5"/>' * 60 +
         b"</svg>")
many_blurs = (svg_start + b'<filter id="f"><feGaussianBlur stdDeviation="3"/></filter>' +
              b'<rect width="100" height="100" fill="red" filter="url(#f)"/>' * 2000 + b"</svg>")
morphology = (svg_start + b'<filter id="f"><feMorphology radius="10000"/></filter>'
              b'<rect width="100" height="100" fill="red" filter="url(#f)"/></svg>')
turbulence = (svg_start + b'<filter id="f"><feTurbulence baseFrequency="0.01" '
              b'numOctaves="1000000"/></filter><rect width="100" height="100" filter="url(#f)"/>'
              b"</svg>")
long_path = (svg_start + b'<path d="M0 0' + b" l1 1 l-1 0" * 350000 + b'"/></svg>')
deep = svg_start + b"<g>" * 500000 + b"</g>" * 500000 + b"</svg>"
entities = (b'<!DOCTYPE svg [<!ENTITY a "<use href=\'#r\'/><use href=\'#r\'/>">]>' + svg_start +
            b'<rect id="r" width="1" height="1"/>' + b"&a;" * 1000 + b"</svg>")
for label, document, size, bound in [
        ("a <use> bomb, ten-fold over 9 levels", use_bomb, 72, "refused"),
        ("60 rectangles through 8 blurs of a 3-fold region, 128 px", blurs, 128, "a few seconds"),
        ("the same at 256 px", blurs, 256, "refused"),
        ("2,000 rectangles through a blur, 72 px", many_blurs, 72, "a few seconds"),
        ("a morphology of radius 10,000, 1024 px", morphology, 1024, "a few seconds"),
        ("the same at 4096 px", morphology, 4096, "320 MB: refused"),
        ("turbulence of 1,000,000 octaves", turbulence, 72, "refused"),
        ("a path of 700,000 segments, 1024 px", long_path, 1024, "a few seconds"),
        ("the same at 4096 px", long_path, 4096, "refused"),
        ("500,000 nested groups", deep, 72, "refused"),
        ("an entity of two <use> a thousand times", entities, 72, "refused")]:
    folder = path("svg-set")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    open(f"{folder}/1f600.svg", "wb").write(document)
    shutil.rmtree(path("svg-out"), ignore_errors=True)
    run(f"`import --svg`: {label}", ["import", svg_test_file, "--svg", f"Twtr={folder}", "--size",
                                     str(size), "--out", path("svg-out"), "--quiet"],
        1, len(document), bound=bound)
    shutil.rmtree(path("svg-out"), ignore_errors=True)
