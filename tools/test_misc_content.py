#!/usr/bin/env python3
"""Checks that Data/Misc holds exactly what tools/make_misc_content.py makes."""
import os
import sys

from content_check import check

if __name__ == "__main__":
    sys.exit(check("make_misc_content.py", os.path.join("Data", "Misc")))
