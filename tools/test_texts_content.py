#!/usr/bin/env python3
"""Checks that Data/Texts holds exactly what tools/make_texts.py makes, and
that the tool merges topics and refuses what the game would misread."""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TOOL = os.path.join(ROOT, "tools", "make_texts.py")


def make(output, source=None):
    command = [sys.executable, TOOL, output] + ([source] if source else [])
    return subprocess.run(command, capture_output=True, text=True)


def committed_files_are_made():
    committed = os.path.join(ROOT, "Data", "Texts")
    failures = []
    with tempfile.TemporaryDirectory() as made:
        result = make(made)
        if result.returncode != 0:
            return ["make_texts.py failed: " + result.stderr]
        names = sorted(os.listdir(made))
        if sorted(n for n in os.listdir(committed) if n != "README.md") != names:
            failures.append("Data/Texts holds other files than make_texts.py makes")
        for name in names:
            kept = os.path.join(committed, name)
            if not os.path.exists(kept) or not filecmp.cmp(os.path.join(made, name), kept, shallow=False):
                failures.append("Data/Texts/%s differs from what tools/make_texts.py makes" % name)
    return failures


def lines_of(path):
    text = open(path, "rb").read().decode("utf-16-le")
    assert text.startswith("\ufeff") and text.endswith("\r\n"), path
    return text[1:].split("\r\n")[1:-1]


def topics_merge_and_conflicts_fail():
    failures = []
    cases = [
        # topics, expected strings.st lines or None for a refusal
        ({"a.txt": "[strings]\nIDS_A = a\n", "b.txt": "[strings]\nIDS_B = b =c\nIDS_E =\n"},
         ["IDS_A", "a", "IDS_B", "b =c", "IDS_E", ""]),
        ({"a.txt": "[strings]\nIDS_A = a\n", "b.txt": "[strings]\nids_a = again\n"}, None),
        ({"a.txt": "[strings]\nIDS A = a\n"}, None),
        ({"a.txt": "[strings]\nIDS_A = " + "x" * 1000 + "\n"}, None),
        ({"a.txt": "[long IDS_L]\n##TEXT_END##\n[end]\n"}, None),
        ({"a.txt": "[arg IDS_R]\ntext\n[end]\n"}, None),
        ({"a.txt": "IDS_A = outside\n"}, None),
    ]
    for topics, expected in cases:
        with tempfile.TemporaryDirectory() as source, tempfile.TemporaryDirectory() as made:
            for name, text in topics.items():
                with open(os.path.join(source, name), "w", encoding="utf-8") as out:
                    out.write(text)
            result = make(made, source)
            if expected is None:
                if result.returncode == 0:
                    failures.append("accepted %r" % topics)
            elif result.returncode != 0:
                failures.append("refused %r: %s" % (topics, result.stderr))
            elif lines_of(os.path.join(made, "strings.st")) != expected:
                failures.append("merged %r into %r" % (topics, lines_of(os.path.join(made, "strings.st"))))
    return failures


def main():
    failures = committed_files_are_made() + topics_merge_and_conflicts_fail()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
