#!/usr/bin/env python3
"""Checks that Data holds exactly what tools/make_landscape_content.py makes."""
import sys

from content_check import check

if __name__ == "__main__":
    sys.exit(check("make_landscape_content.py", "Data"))
