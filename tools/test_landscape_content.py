#!/usr/bin/env python3
"""Checks that Data holds exactly what tools/make_landscape_content.py makes."""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def main():
    committed = os.path.join(ROOT, "Data")
    with tempfile.TemporaryDirectory() as made:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_landscape_content.py"), made], check=True)
        stale = []
        for folder, _, files in os.walk(made):
            for name in files:
                fresh = os.path.join(folder, name)
                kept = os.path.join(committed, os.path.relpath(fresh, made))
                if not os.path.exists(kept) or not filecmp.cmp(fresh, kept, shallow=False):
                    stale.append(os.path.relpath(kept, ROOT))
        for path in stale:
            print("%s differs from what tools/make_landscape_content.py makes" % path)
        return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
