#!/usr/bin/env python3
"""Makes the game's text tables in Data/Texts from the UTF-8 source tables
in tools/texts.

    tools/make_texts.py [output folder, default Data/Texts]
                        [source folder, default tools/texts]

Every "*.txt" file of the source folder is one topic (the interface, the
calendar, nations, a campaign ...); the topics are read in the order of their
file names and merged, so a new topic is a new file. A key given twice, in
one topic or in two, is an error (letter case aside where the game ignores
it), and so is anything else the game could not read back as written.

A topic file is UTF-8 lines. Outside a record, blank lines and lines
beginning with "#" are skipped. Sections and records:

    [strings]               one-line texts of strings.st: "KEY = text"
    [spec]                  one-line texts of SpecStrings.st, the same form;
                            "%arg1%" to "%arg3%" take the arguments
    [long KEY]              a record of texts.stt: an optional first line
    title = Title           "title = ..." gives its title; every further
    Body lines ...          line, blank ones included, is a body line,
    [end]                   up to "[end]"
    [arg KEY]               a record of argstrings.ast: text lines ("{slot}"
    Text with a {slot}      names a slot), then after "[attributes]" the
    [attributes]            style lines ("slot%key=[value], ..."), up to
    slot%ids_string=[IDS_X] "[end]"
    [end]

Output: strings.st, SpecStrings.st, texts.stt and argstrings.ast, UTF-16
little-endian with U+FEFF first and CR LF line ends; the first line is a
note the game skips. The output is the same bytes on every run.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
HEADER = "Kelmo texts, made by tools/make_texts.py from tools/texts"
KEY = re.compile(r"^[A-Za-z0-9_.\-]+$")
CONTROL = ("##NEW_REC##", "##TEXT_BEGIN##", "##TEXT_END##", "##ATTRIBUTES_BEGIN##", "##ATTRIBUTES_END##")
# The one-line tables keep 999 characters of a line; the others 10,000.
ST_LINE = 999
LONG_LINE = 10000


class TextError(Exception):
    pass


class Tables:
    def __init__(self):
        self.strings = []  # (key, text)
        self.spec = []
        self.long = []  # (key, title or None, [body lines])
        self.args = []  # (key, [text lines], [attribute lines])
        self.seen = {}  # table, folded key -> where

    def claim(self, table, key, where, fold=True):
        if not KEY.match(key):
            raise TextError("%s: the key %r is not letters, digits and _ . -" % (where, key))
        folded = key.lower() if fold else key
        if (table, folded) in self.seen:
            raise TextError("%s: the key %s is given already at %s" % (where, key, self.seen[(table, folded)]))
        self.seen[(table, folded)] = where


def check_line(text, limit, where):
    if len(text) > limit:
        raise TextError("%s: a line of %d characters, more than the game keeps (%d)" % (where, len(text), limit))
    if text in CONTROL:
        raise TextError("%s: %s is a control line of the tables" % (where, text))
    if "\r" in text or "\x00" in text:
        raise TextError("%s: a CR or NUL character" % where)


def read_topic(path, tables):
    name = os.path.basename(path)
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    section = None
    record = None  # (kind, key, where, first, second, part)
    for number, line in enumerate(lines, 1):
        where = "%s:%d" % (name, number)
        if record is not None:
            kind, key, start, first, second, part = record
            if line == "[end]":
                if kind == "long":
                    title = None
                    if first and first[0].startswith("title = "):
                        title = first.pop(0)[len("title = "):]
                        check_line(title, LONG_LINE, start)
                    tables.long.append((key, title, first))
                else:
                    if part != "attributes":
                        raise TextError("%s: the record %s has no [attributes]" % (start, key))
                    tables.args.append((key, first, second))
                record = None
                section = None
                continue
            if kind == "arg" and line == "[attributes]" and part == "text":
                record = (kind, key, start, first, second, "attributes")
                continue
            check_line(line, LONG_LINE, where)
            (second if part == "attributes" else first).append(line)
            continue
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        header = re.match(r"^\[(strings|spec|long|arg)(?: (\S+))?\]$", stripped)
        if header:
            kind, key = header.group(1), header.group(2)
            if kind in ("strings", "spec"):
                if key:
                    raise TextError("%s: [%s] takes no key" % (where, kind))
                section = kind
                continue
            if not key:
                raise TextError("%s: [%s] needs a key" % (where, kind))
            tables.claim(kind, key, where, fold=(kind == "arg"))
            record = (kind, key, where, [], [], "text")
            continue
        if section is None:
            raise TextError("%s: a line outside any section" % where)
        if " = " not in line and not line.rstrip().endswith(" ="):
            raise TextError("%s: not KEY = text" % where)
        key, _, text = line.partition(" =")
        key = key.strip()
        text = text[1:] if text.startswith(" ") else text
        tables.claim(section, key, where)
        check_line(key, ST_LINE, where)
        check_line(text, ST_LINE, where)
        (tables.strings if section == "strings" else tables.spec).append((key, text))
    if record is not None:
        raise TextError("%s: the record %s has no [end]" % (record[2], record[1]))


def encode(lines):
    return ("\ufeff" + "".join(line + "\r\n" for line in [HEADER] + lines)).encode("utf-16-le")


def st_lines(pairs):
    lines = []
    for key, text in pairs:
        lines += [key, text]
    return lines


def stt_lines(records):
    lines = []
    for key, title, body in records:
        lines += ["##NEW_REC##", key]
        if title is not None:
            lines.append(title)
        lines += ["##TEXT_BEGIN##"] + body + ["##TEXT_END##"]
    return lines


def ast_lines(records):
    lines = []
    for key, text, attributes in records:
        lines += ["##NEW_REC##", key, "##TEXT_BEGIN##"] + text + ["##TEXT_END##"]
        lines += ["##ATTRIBUTES_BEGIN##"] + attributes + ["##ATTRIBUTES_END##", ""]
    return lines


def make(output, source):
    tables = Tables()
    for name in sorted(os.listdir(source)):
        if name.endswith(".txt"):
            read_topic(os.path.join(source, name), tables)
    os.makedirs(output, exist_ok=True)
    files = {
        "strings.st": st_lines(tables.strings),
        "SpecStrings.st": st_lines(tables.spec),
        "texts.stt": stt_lines(tables.long),
        "argstrings.ast": ast_lines(tables.args),
    }
    for name, lines in files.items():
        with open(os.path.join(output, name), "wb") as out:
            out.write(encode(lines))


def main(argv):
    output = argv[1] if len(argv) > 1 else os.path.join(ROOT, "Data", "Texts")
    source = argv[2] if len(argv) > 2 else os.path.join(ROOT, "tools", "texts")
    try:
        make(output, source)
    except TextError as error:
        print("make_texts: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
