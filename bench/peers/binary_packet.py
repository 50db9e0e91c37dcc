#!/usr/bin/env python3
"""Writes a binary data-packet file of the emoji fields: RECORDS records, each with the same
random picture of PICTURE_BYTES bytes.

    binary_packet.py RECORDS PICTURE_BYTES OUT
"""
import os
import struct
import sys

records, picture_bytes, out_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
fields = [(1, b"No", 0), (2, b"Code", 128), (2, b"Name", 160), (5, b"Image", 0)]
blob = os.urandom(picture_bytes)
with open(out_path, "wb") as out:
    out.write(b"ZDPK" + struct.pack("<HH", 1, len(fields)))
    for kind, name, width in fields:
        out.write(struct.pack("<BH", kind, len(name)) + name + struct.pack("<I", width))
    out.write(struct.pack("<I", records))
    for number in range(records):
        out.write(b"\x00" + struct.pack("<i", number) + struct.pack("<I", 7) + b"U+1F600"
                  + struct.pack("<I", 13) + b"grinning face" + struct.pack("<I", len(blob)) + blob)
