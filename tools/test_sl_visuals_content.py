#!/usr/bin/env python3
"""Checks that the strategic map's figures, marks, clouds and figure table are exactly what
tools/make_sl_visuals.py makes."""
import sys

from content_check import check

if __name__ == "__main__":
    sys.exit(check("make_sl_visuals.py", ""))
