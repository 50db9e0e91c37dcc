#!/usr/bin/env python3
"""Runs zephrane-batch on hostile and unusual inputs at full size and prints, for each, the exit
code, the wall time and the peak memory (maximum resident set) of the process, beside the bound
that the input's size allows.

    hostile_inputs.py BATCH WORK_FOLDER
"""
import os
import struct
import subprocess
import sys
import time

batch, work = sys.argv[1], sys.argv[2]
MB = 1024 * 1024


def path(name):
    return os.path.join(work, name)


def write(name, data):
    with open(path(name), "wb") as out:
        out.write(data)
    return path(name)


def run(label, arguments, bound_factor, input_bytes, stdin=None):
    start = time.monotonic()
    process = subprocess.Popen([batch] + arguments, stdin=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    peak = usage.ru_maxrss / 1024  # kB to MB
    bound = bound_factor * input_bytes / MB + 100
    message = process.stderr.read().decode(errors="replace").strip().splitlines()
    print(f"| {label} | {input_bytes / MB:.1f} MB | {os.waitstatus_to_exitcode(status)} | "
          f"{seconds:.2f} s | {peak:.0f} MB | {bound:.0f} MB | {message[-1][:70] if message else ''} |")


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
    nul = write_repeated(f"nul{megabytes}.csv", b"h\n", line + b"\0", megabytes * MB)
    run(f"chart: {megabytes} MB, a NUL after every line", ["check", "--chart", nul, "--pictures", work,
        "--vendor", "Appl"], 4, os.path.getsize(nul))
big = write_repeated("big.csv", b"h\n", line, 1024 * MB, b"end\n")
run("chart: 1 GiB of lines", ["check", "--chart", big, "--pictures", work, "--vendor", "Appl"], 4,
    os.path.getsize(big))
os.remove(big)

generated = path("example.cds")
source = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
subprocess.run([batch, "generate", "--chart", f"{source}/emoji-chart.csv", "--pictures",
                f"{source}/pictures", "--vendor", "Goog", "--markup", "--out", generated], check=True)
feeder = subprocess.Popen(["cat", generated], stdout=subprocess.PIPE)
run("binary data-packet file from a pipe (dump -)", ["dump", "-"], 16, os.path.getsize(generated),
    stdin=feeder.stdout)
feeder.wait()
