#!/usr/bin/env python3
"""The peer of `zephrane-batch import`: reads saved full emoji list pages with the standard
library's html.parser and writes the same chart and picture files, as the one-off scrapers of
this page do.

    list_page_import.py OUT PAGE...
"""
import base64
import os
import sys
from html.parser import HTMLParser

VENDORS = ["Appl", "Goog", "FB", "Wind", "Twtr", "Joy", "Sams"]
CAPTIONS = "\u2116;Code;" + ";".join(VENDORS) + ";CLDR Short Name"


def vendor_of(caption):
    name = caption.strip()
    while name and (name[-1] == "." or name[-1] in "\u1d48\u1d43\u1d47\u1d9c\u1d49"):
        name = name[:-1]
    return VENDORS.index(name) if name in VENDORS else None


class Page(HTMLParser):
    def __init__(self, out):
        super().__init__(convert_charrefs=True)
        self.out = out
        self.roles = {}
        self.lines = []
        self.in_row = self.in_cell = False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.in_row, self.cells, self.pictures, self.heads, self.head = True, [], {}, [], False
        elif tag in ("td", "th") and self.in_row:
            self.in_cell, self.text = True, []
            self.head = self.head or tag == "th"
            if "head" in (dict(attrs).get("class") or ""):
                self.heads.append(True)
        elif tag == "img" and self.in_cell:
            source = dict(attrs).get("src") or ""
            role = self.roles.get(len(self.cells))
            if isinstance(role, int) and source.startswith("data:image/png;base64,"):
                self.pictures.setdefault(role, source[len("data:image/png;base64,"):])

    def handle_data(self, data):
        if self.in_cell:
            self.text.append(data)

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.in_cell:
            self.in_cell = False
            self.cells.append("".join(self.text).strip())
        elif tag == "tr" and self.in_row:
            self.in_row = False
            if self.head:
                if not self.heads and "Code" in self.cells:
                    self.roles = {}
                    for column, caption in enumerate(self.cells):
                        vendor = vendor_of(caption)
                        role = {"\u2116": "number", "Code": "code",
                                "CLDR Short Name": "name"}.get(caption, vendor)
                        if role is not None:
                            self.roles[column] = role
            elif self.roles:
                self.row()

    def row(self):
        cell = {role: self.cells[column] for column, role in self.roles.items()
                if isinstance(role, str) and column < len(self.cells)}
        code = cell.get("code", "")
        name = "-".join(part[2:].lower().lstrip("0") for part in code.split())
        vendors = []
        for vendor in range(len(VENDORS)):
            picture = self.pictures.get(vendor)
            if picture is None:
                vendors.append("\u2014")
                continue
            vendors.append("")
            data = base64.b64decode(picture, validate=True)
            if not data.startswith(b"\x89PNG\r\n\x1a\n"):
                raise ValueError(f"not a PNG: {code}")
            folder = os.path.join(self.out, "pictures", VENDORS[vendor])
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".png"), "xb") as file:
                file.write(data)
        self.lines.append(";".join([cell.get("number", ""), code] + vendors +
                                   [cell.get("name", "")]))


def main():
    out, pages = sys.argv[1], sys.argv[2:]
    os.makedirs(os.path.join(out, "pictures"))
    lines = []
    for path in pages:
        page = Page(out)
        with open(path, encoding="utf-8") as file:
            while chunk := file.read(1 << 20):
                page.feed(chunk)
        page.close()
        lines += page.lines
    with open(os.path.join(out, "chart.csv"), "w", encoding="utf-8") as chart:
        chart.write("\n".join([CAPTIONS] + lines + [f"Total: {len(lines)} emoji"]) + "\n")


main()
