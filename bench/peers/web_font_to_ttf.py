#!/usr/bin/env python3
"""Saves a WOFF or WOFF2 font as TrueType, with fontTools (WOFF2 needs Debian's python3-brotli):
    web_font_to_ttf.py FONT.woff2 OUT.ttf"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
font.flavor = None
font.save(sys.argv[2])
