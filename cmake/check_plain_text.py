#!/usr/bin/env python3
"""Fails on a label or a tooltip that Qt may show as rich text.

Usage: check_plain_text.py <folder or file>...

A QLabel left at Qt's automatic format, and every tooltip, renders any text
that looks like markup as rich text and loads the pictures it names, local
files included. Names from records, texts of the service and of a language
pack reach labels and tooltips everywhere, so:

  label     a label made with `new QLabel(...)` (or a class derived from
            QLabel) is given its format: `NAME->setTextFormat(...)`, a theme
            text style (`setTextStyle(NAME, ...)`, which makes it plain) or
            `showRecordText(NAME, ...)` before the next label of that name,
            unless it shows a picture (`NAME->setPixmap(...)`);
            a label made inside another expression has no name to give it
            one (use textLabel, wrappedLabel or a named label)
  tooltip   a tooltip (`setToolTip`, `QToolTip::showText`, what a model
            returns for `Qt::ToolTipRole`) is set as `setToolTip(plainToolTip(...))` (or Qt's
            own `Qt::convertFromPlainText(...)` in it, below the theme), or cleared
            (`setToolTip(QString())`, `setToolTip({})`)

The check is lexical. Exits 1 listing file:line and the reason of each case,
and 2 when a path given does not exist.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}

NEW_LABEL = re.compile(r"\bnew\s+QLabel\b")
ASSIGNED = re.compile(r"(?:\b([A-Za-z_]\w*)\s*=|\b([A-Za-z_]\w*)\s*[({])\s*$")
DERIVED_CONSTRUCTOR = re.compile(r"^\s*[:,]\s*QLabel\s*\(", re.MULTILINE)
TOOLTIP = re.compile(r"\bsetToolTip\s*\(|\bQToolTip::showText\s*\([^,;]*,|\bQt::ToolTipRole\b[^;{]*?(?:\{\s*)?return\b")
CLEARED_TOOLTIP = re.compile(r"\s*(?:QString\s*\(\s*\)|\{\s*\})\s*\)")


def strip_comments_and_strings(text):
    """The text with comments and string literals blanked, lines kept."""

    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))

    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.DOTALL)
    return pattern.sub(lambda m: blank(m) if m.group(0).startswith("/") else '""', text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def labels_without_format(text):
    found = []
    for match in NEW_LABEL.finditer(text):
        before = text[max(0, match.start() - 120) : match.start()]
        assigned = ASSIGNED.search(before)
        if assigned is None:
            found.append((match.start(), "label made inside an expression: it keeps Qt's automatic format"))
            continue
        name = assigned.group(1) or assigned.group(2)
        following = NEW_LABEL.search(text, match.end())
        end = len(text)
        while following is not None:
            start = text.rfind("\n", 0, following.start())
            if re.search(r"\b" + re.escape(name) + r"\b", text[start : following.start()]):
                end = following.start()
                break
            following = NEW_LABEL.search(text, following.end())
        scope = text[match.end() : end]
        # The label as the scope names it: `name`, `tile.name` or `this->name`.
        named = r"(?<![\w.>])(?:\w+(?:\.|->))?" + re.escape(name) + r"\b"
        given = (
            named + r"\s*->\s*setTextFormat\s*\(",
            r"\bsetTextStyle\s*\(\s*" + named,
            r"\bshowRecordText\s*\(\s*" + named,
            named + r"\s*->\s*setPixmap\s*\(",
        )
        if not any(re.search(pattern, scope) for pattern in given):
            found.append((match.start(), f"label '{name}' keeps Qt's automatic format"))
    return found


def derived_without_format(text):
    found = []
    for match in DERIVED_CONSTRUCTOR.finditer(text):
        body_start = text.find("{", match.end())
        body_end = text.find("\n}", body_start)
        body = text[body_start:body_end]
        if "setTextFormat" not in body and "setPixmap" not in text:
            found.append((match.start(), "a label class that keeps Qt's automatic format"))
    return found


def tooltips_not_plain(text):
    found = []
    for match in TOOLTIP.finditer(text):
        rest = text[match.end() :]
        argument = rest[: rest.find(";")]
        if (
            rest.lstrip().startswith("plainToolTip(")
            or "Qt::convertFromPlainText(" in argument
            or CLEARED_TOOLTIP.match(rest)
        ):
            continue
        found.append((match.start(), "tooltip not given through plainToolTip"))
    return found


def check_file(path):
    text = strip_comments_and_strings(path.read_text(encoding="utf-8"))
    faults = labels_without_format(text) + derived_without_format(text) + tooltips_not_plain(text)
    return [(path, line_of(text, offset), reason) for offset, reason in faults]


def sources(paths):
    for path in paths:
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.suffix in SOURCE_SUFFIXES)
        else:
            yield path


def main(arguments):
    paths = [Path(argument) for argument in arguments]
    missing = [path for path in paths if not path.exists()]
    if missing or not paths:
        for path in missing:
            print(f"{path}: no such file or folder")
        return 2
    faults = [fault for path in sources(paths) for fault in check_file(path)]
    for path, line, reason in sorted(faults):
        print(f"{path}:{line}: {reason}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
