#!/usr/bin/env python3
"""Holds the floors between subsystems that sources/LAYERS.md writes down.

For every source file and header below sources/:
  - its folder must be in the floor table;
  - every #include "..." must name a file below sources/ on the same floor or
    a lower one; folders that the table sets apart never include each other;
  - inside a folder with a floor table of its own ("## Floors inside `X`"),
    an include between its subfolders must not climb either;
  - every #include <...> of a third-party library must come from a folder the
    library table allows;
  - calls of the raw Lua C interface must come from a folder the raw Lua table
    allows.
Prints one line per violation ("path:line: reason") and exits with 1 when
there is any.

Usage: check-floors.py [sources folder]   (default: the repository's sources/)
"""

import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".inl", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
RAW_LUA = re.compile(r"\bluaL?_[a-z]\w*\s*\(|\bLUA_(?:GLOBALSINDEX|REGISTRYINDEX|ENVIRONINDEX)\b")
TOKEN = re.compile(r"`([^`]+)`")


class Layers:
    """The three tables of LAYERS.md."""

    def __init__(self, text):
        self.floors = []  # (folder pattern, floor number)
        self.libraries = []  # (library name, header patterns, allowed folders)
        self.raw_lua = []  # allowed folders
        self.inner = {}  # folder -> [(subfolder, floor)]
        self.apart = []  # (folder pattern, folder pattern)
        self.exceptions = set()  # (path, included path)
        self.used_exceptions = set()
        section = None
        inner = None
        for line in text.splitlines():
            if line.startswith("## "):
                section = line[3:].strip().lower()
                inner = None
                if section.startswith("floors inside"):
                    names = TOKEN.findall(line)
                    inner = self.inner.setdefault(names[0], []) if names else None
                continue
            if not line.startswith("|") or set(line) <= set("|-: "):
                continue
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if section == "floors" and cells[0].isdigit():
                for folder in TOKEN.findall(cells[1]):
                    self.floors.append((folder, int(cells[0])))
            elif inner is not None and cells[0].isdigit():
                for folder in TOKEN.findall(cells[1]):
                    inner.append((folder, int(cells[0])))
            elif section == "apart" and len(cells) >= 2 and TOKEN.search(cells[0]) and TOKEN.search(cells[1]):
                self.apart.append((TOKEN.findall(cells[0])[0], TOKEN.findall(cells[1])[0]))
            elif section == "exceptions" and len(cells) >= 4 and TOKEN.search(cells[0]) and TOKEN.search(cells[1]):
                if not cells[2] or not cells[3]:
                    raise ValueError("the exception of %s names no reason or no issue" % cells[0])
                self.exceptions.add((TOKEN.findall(cells[0])[0], TOKEN.findall(cells[1])[0]))
            elif section == "libraries" and len(cells) >= 3 and TOKEN.search(cells[1]):
                self.libraries.append((cells[0], TOKEN.findall(cells[1]), TOKEN.findall(cells[2])))
            elif section == "raw lua" and TOKEN.search(cells[0]):
                self.raw_lua.extend(TOKEN.findall(cells[0]))
        if not self.floors:
            raise ValueError("no floor table")

    def floor_of(self, path):
        """(folder as the table names it, floor) of a path below sources/, or None."""
        best = None
        for pattern, floor in self.floors:
            if pattern.endswith("/*"):
                parent = pattern[:-1]
                if path.startswith(parent) and "/" in path[len(parent):]:
                    name = parent + path[len(parent):].split("/")[0]
                    best = (name, floor)
            elif path == pattern or path.startswith(pattern + "/"):
                best = (pattern, floor)
        return best

    def inner_floor_of(self, path):
        """(folder, subfolder, floor) of a path in a folder with floors of its own, or None."""
        for folder, floors in self.inner.items():
            if path.startswith(folder + "/"):
                rest = path[len(folder) + 1 :]
                sub = rest.split("/")[0] if "/" in rest else ""
                for name, floor in floors:
                    if name == sub:
                        return folder, sub, floor
                return folder, sub, None
        return None

    def set_apart(self, one, other):
        """Whether two floor-table folders may never include each other."""

        def matches(name, pattern):
            return name == pattern or (pattern.endswith("/*") and name.startswith(pattern[:-1]))

        for a, b in self.apart:
            if (matches(one, a) and matches(other, b)) or (matches(one, b) and matches(other, a)):
                return True
        return False

    def library_of(self, header):
        for name, patterns, folders in self.libraries:
            if any(fnmatch.fnmatchcase(header, pattern) for pattern in patterns):
                return name, folders
        return None


def inside(path, folders):
    return any(path == folder or path.startswith(folder + "/") for folder in folders)


def code_lines(text):
    """The lines of a C++ text with comments and string literals blanked."""
    out = []
    in_block = False
    for line in text.splitlines():
        kept = []
        i = 0
        while i < len(line):
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    i = len(line)
                else:
                    in_block = False
                    i = end + 2
                continue
            c = line[i]
            if line.startswith("//", i):
                break
            if line.startswith("/*", i):
                in_block = True
                i += 2
                continue
            if c in "\"'":
                end = i + 1
                while end < len(line) and line[end] != c:
                    end += 2 if line[end] == "\\" else 1
                kept.append(c + c)
                i = end + 1
                continue
            kept.append(c)
            i += 1
        out.append("".join(kept))
    return out


def check(root):
    with open(os.path.join(root, "LAYERS.md"), encoding="utf-8") as f:
        layers = Layers(f.read())
    problems = []
    for folder, _, files in os.walk(root):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(folder, file_name)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            problems.extend(check_file(layers, root, path, full))
    for path, target in sorted(layers.exceptions - layers.used_exceptions):
        problems.append("%s:1: the exception for \"%s\" is no longer needed (sources/LAYERS.md)" % (path, target))
    return sorted(problems, key=location)


def location(problem):
    path, line, _ = problem.split(":", 2)
    return path, int(line)


def check_file(layers, root, path, full):
    problems = []
    own = layers.floor_of(path)
    if own is None:
        top = path.split("/")[0]
        return ["%s:1: the folder %s is not in the floor table (sources/LAYERS.md)" % (path, top)]
    inner = layers.inner_floor_of(path)
    if inner is not None and inner[2] is None:
        return ["%s:1: the folder %s/%s is not in the floor table of %s" % (path, inner[0], inner[1], inner[0])]
    with open(full, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, target = match.groups()
        if kind == '"':
            problems.extend(check_quoted(layers, root, path, own, number, target))
        else:
            library = layers.library_of(target)
            if library and not inside(path, library[1]):
                where = "is for %s only" % ", ".join(library[1]) if library[1] else "is not for sources/"
                problems.append("%s:%d: <%s> of %s %s" % (path, number, target, library[0], where))
    if not inside(path, layers.raw_lua):
        for number, line in enumerate(code_lines(text), 1):
            match = RAW_LUA.search(line)
            if match:
                problems.append(
                    "%s:%d: raw Lua (%s) outside %s; use the script wrapper"
                    % (path, number, match.group(0).rstrip("( "), ", ".join(layers.raw_lua))
                )
    return problems


def check_quoted(layers, root, path, own, number, target):
    if not os.path.isfile(os.path.join(root, target)):
        return ["%s:%d: \"%s\" is not a file below sources/ (includes start at sources/)" % (path, number, target)]
    other = layers.floor_of(target)
    if other is None:
        top = target.split("/")[0]
        return ["%s:%d: \"%s\": the folder %s is not in the floor table" % (path, number, target, top)]
    if (path, target) in layers.exceptions:
        layers.used_exceptions.add((path, target))
        return []
    if other[1] > own[1]:
        return [
            "%s:%d: \"%s\" climbs from %s (floor %d) to %s (floor %d)"
            % (path, number, target, own[0], own[1], other[0], other[1])
        ]
    if layers.set_apart(own[0], other[0]):
        return ["%s:%d: \"%s\": %s and %s are set apart" % (path, number, target, own[0], other[0])]
    mine, theirs = layers.inner_floor_of(path), layers.inner_floor_of(target)
    if mine and theirs and mine[0] == theirs[0] and theirs[2] is not None and theirs[2] > mine[2]:
        return [
            "%s:%d: \"%s\" climbs from %s/%s (floor %d) to %s/%s (floor %d)"
            % (path, number, target, mine[0], mine[1], mine[2], theirs[0], theirs[1], theirs[2])
        ]
    return []


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sources")
    try:
        problems = check(root)
    except (OSError, ValueError) as error:
        print("check-floors: %s" % error)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print("check-floors: %d problem(s); the floors are in sources/LAYERS.md" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
