#!/usr/bin/env python3
"""Checks every #include of the libraries' sources against cmake/library_edges.txt.

Usage: check_includes.py <project root> <edges table>

A source may include headers of its own library, of the folders its entry
names and the single headers its entry names. Includes that resolve to no
file of the tree (Qt, the standard library, generated headers) are not
checked. Exits 1 listing every include outside the table, every source in
a folder of no library and every entry that names a later library (a
cycle), a missing folder or a missing header.
"""

import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}


def read_table(path):
    """The entries in file order: (folder, [allowed folders and headers], line number)."""
    entries = []
    for number, raw in enumerate(path.read_text().splitlines(), start=1):
        line = raw.split("#", 1)[0].rstrip()
        if not line:
            continue
        if raw[0].isspace():
            if not entries:
                raise SystemExit(f"{path}:{number}: a continuation line before the first entry")
            entries[-1][1].extend(line.split())
            continue
        folder, colon, rest = line.partition(":")
        if not colon:
            raise SystemExit(f"{path}:{number}: expected '<folder>: <folders...>'")
        entries.append((folder.strip(), rest.split(), number))
    return entries


def table_errors(root, table, entries):
    errors = []
    seen = set()
    folders = {folder for folder, _, _ in entries}
    for folder, allowed, number in entries:
        if folder in seen:
            errors.append(f"{table}:{number}: {folder} has a second entry")
        if not (root / folder).is_dir():
            errors.append(f"{table}:{number}: {folder} is no folder")
        for target in allowed:
            if target.endswith(".h"):
                if not (root / target).is_file():
                    errors.append(f"{table}:{number}: {target} is no file")
            elif target not in folders:
                errors.append(f"{table}:{number}: {target} has no entry")
            elif target not in seen:
                errors.append(f"{table}:{number}: {folder} names {target}, which comes later (a cycle)")
        seen.add(folder)
    return errors


def owner_of(path, folders):
    """The folder of the library that `path` (relative to the root) belongs to, or None."""
    best = None
    for folder in folders:
        if path.is_relative_to(folder) and (best is None or len(folder.parts) > len(best.parts)):
            best = folder
    if best is None:
        return None
    # A library owns its subfolders only when no other library lives beneath it.
    nested = any(other != best and other.is_relative_to(best) for other in folders)
    return best if not nested or path.parent == best else None


def resolve(root, source, kind, name):
    """The file of the tree that an include names, relative to the root, or None."""
    # The include roots of the build: src/ and, for the host program, the root itself.
    bases = ([source.parent] if kind == '"' else []) + [Path("src"), Path(".")]
    for base in bases:
        candidate = Path(os.path.normpath(base / name))
        if (root / candidate).is_file():
            return candidate
    return None


def include_errors(root, entries):
    folders = [Path(folder) for folder, _, _ in entries]
    allowed = {Path(folder): {Path(target) for target in targets} for folder, targets, _ in entries}
    errors = []
    sources = set()
    for folder in folders:
        sources.update(p for p in (root / folder).rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
    for file in sorted(sources):
        source = file.relative_to(root)
        own = owner_of(source, folders)
        if own is None:
            errors.append(f"{source}: its folder has no entry in the table")
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = resolve(root, source, match.group(1), match.group(2))
            if target is None:
                continue
            library = owner_of(target, folders)
            if library == own or library in allowed[own] or target in allowed[own]:
                continue
            errors.append(f"{source}:{number}: includes {target}, but {own} may not include from {library}")
    return errors


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    root = Path(argv[1]).resolve()
    table = Path(argv[2]).resolve()
    entries = read_table(table)
    errors = table_errors(root, table.relative_to(root), entries) or include_errors(root, entries)
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} problem(s); the allowed edges are in {table.relative_to(root)}")
        return 1
    print(f"{len(entries)} libraries, every include within the table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
