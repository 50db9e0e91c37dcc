#!/usr/bin/env python3
"""Checks that each folder of src/ includes only itself and the folders below it, so that no two
folders include each other: core, pictures, packet, chart, svg, fonts, lists, then the window (gui) and the batch
tool (cli), which no other folder includes."""
import pathlib
import re
import sys

allowed = {
    "core": {"core"},
    "pictures": {"core", "pictures"},
    "packet": {"core", "packet"},
    "chart": {"core", "pictures", "chart"},
    "svg": {"core", "pictures", "svg"},
    "fonts": {"core", "pictures", "svg", "fonts"},
    "lists": {"core", "pictures", "chart", "fonts", "svg", "lists"},
    "gui": {"core", "pictures", "packet", "chart", "fonts", "svg", "lists", "gui"},
    "cli": {"core", "pictures", "packet", "chart", "fonts", "svg", "lists", "cli"},
}
source = pathlib.Path(__file__).resolve().parent.parent / "src"
include = re.compile(r'#include "([a-z_]+)/')
wrong = []
for folder in sorted(p for p in source.iterdir() if p.is_dir()):
    if folder.name not in allowed:
        wrong.append(f"src/{folder.name}: a folder the layout does not know")
        continue
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = include.match(line)
            if match and match.group(1) not in allowed[folder.name]:
                wrong.append(f"{path.relative_to(source.parent)}:{number}: includes {match.group(1)}/")
print("\n".join(wrong) if wrong else "src/: every folder includes only the folders below it")
sys.exit(1 if wrong else 0)
