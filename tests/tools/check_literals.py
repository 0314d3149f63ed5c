#!/usr/bin/env python3
"""Finds string and character literals with non-ASCII characters that do not
carry the _w suffix (which turns them into Windows-1252 bytes), and site
files that are not plain ASCII (pages are served as Windows-1252: accented
letters are written as HTML entities)."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1]).resolve()
bad = []


def literals(line):
    """Yields (text, suffix, is_char) for each literal of a line, up to a // comment."""
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if line.startswith("//", i):
            return
        if c in "\"'":
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            k = j + 1
            while k < n and (line[k].isalnum() or line[k] == "_"):
                k += 1
            yield line[i + 1:j], line[j + 1:k], c == "'"
            i = k
        else:
            i += 1


for path in sorted(root.rglob("*")):
    rel = path.relative_to(root)
    if path.suffix not in (".cpp", ".h") or rel.parts[0].startswith("build") or rel.parts[0].startswith("."):
        continue
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        for text, suffix, is_char in literals(line):
            if any(ord(ch) > 127 for ch in text) and (is_char or suffix != "_w"):
                bad.append(f"{rel}:{n}: non-ASCII literal without _w: {text[:50]}")

site = root / "site"
for path in sorted(site.rglob("*")) if site.exists() else []:
    if path.is_file() and path.suffix.lower() in (".htm", ".html", ".txt", ".ini", ".css"):
        if any(b > 127 for b in path.read_bytes()):
            bad.append(f"{path.relative_to(root)}: non-ASCII bytes in a site file (use entities)")

for b in bad:
    print(b)
print(f"{len(bad)} problem(s) in literals and site files")
sys.exit(1 if bad else 0)
