"""Checks that committed content is exactly what its generator makes: runs
the generator into a temporary folder and compares every file it makes."""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def check(generator, committed):
    """The generator (tools/<name>) against the folder below the root; 0 when equal."""
    committed = os.path.join(ROOT, committed)
    with tempfile.TemporaryDirectory() as made:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", generator), made], check=True)
        stale = []
        for folder, _, files in os.walk(made):
            for name in files:
                fresh = os.path.join(folder, name)
                kept = os.path.join(committed, os.path.relpath(fresh, made))
                if not os.path.exists(kept) or not filecmp.cmp(fresh, kept, shallow=False):
                    stale.append(os.path.relpath(kept, ROOT))
        for path in stale:
            print("%s differs from what tools/%s makes" % (path, generator))
        return 1 if stale else 0
