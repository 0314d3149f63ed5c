#!/usr/bin/env python3
"""Checks that every include between the program's layers follows their order:
platform <- foundation <- languages <- labcore <- (render, web, reports) <- app,
render below reports, and web reaching reports only through PdfInformeGlobal's
header. A layer's tests (tests/<layer>/) may include what their layer may, the
layer itself and the tests' helpers. Includes are written from the top of the
tree ("platform/db/Odbc.h"); one that names no file there is reported too.
The build keeps the same order (each library sees only the headers of the
libraries it links); this check names the offending line."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()

# The layers each layer may include, besides itself.
BELOW = {
    "platform": set(),
    "foundation": {"platform"},
    "languages": {"platform", "foundation"},
    "labcore": {"platform", "foundation", "languages"},
    "render": {"platform", "foundation", "languages", "labcore"},
    "reports": {"platform", "foundation", "languages", "labcore", "render"},
    "web": {"platform", "foundation", "languages", "labcore"},
    "app": {"platform", "foundation", "languages", "labcore", "render", "web", "reports"},
}
# What a layer may include of a layer beside it: web, of reports, the report
# producer's PdfInformeGlobal (reports/CMakeLists.txt: yr_reports_face).
FACE = {("web", "reports/producer/PdfInforme.h")}
# Includes against the order, each with its reason (an entry that no longer
# occurs fails the check). There are none: keep it so.
EXCEPTIONS = {}
# Folders that may be named at the start of an include, besides the layers.
OTHERS = {"tests", "bench"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources():
    """The .cpp and .h files of the tree, without build trees and hidden folders."""
    for folder in sorted(root.iterdir()):
        if folder.is_dir() and not folder.is_symlink() and not folder.name.startswith(("build", ".")) \
                and folder.name != "node_modules":
            for path in sorted(folder.rglob("*")):
                if path.suffix in (".cpp", ".h") and "node_modules" not in path.parts:
                    yield path


problems = []
seen = set()
for path in sources():
    rel = path.relative_to(root)
    top = rel.parts[0]
    if top in BELOW:
        layer, allowed = top, BELOW[top] | {top}
    elif top == "tests" and len(rel.parts) > 2 and rel.parts[1] in BELOW:
        layer, allowed = rel.parts[1], BELOW[rel.parts[1]] | {rel.parts[1], "tests"}
    else:
        layer, allowed = None, None  # the tests' helpers, black-box and fuzz tests, benchmarks
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = m.group(1)
        first = target.split("/")[0]
        where = f"{rel}:{n}: {target}"
        if first not in BELOW and first not in OTHERS or not (root / target).is_file():
            problems.append(f"{where}: names no file from the top of the tree")
            continue
        if layer is None or first in allowed or (layer, target) in FACE:
            continue
        key = (rel.as_posix(), target)
        if key in EXCEPTIONS:
            seen.add(key)
            continue
        problems.append(f"{where}: {layer} may not include {first}")

for key in sorted(set(EXCEPTIONS) - seen):
    problems.append(f"{key[0]}: no longer includes {key[1]}: remove it from the exceptions")

for p in problems:
    print(p)
print(f"{len(problems)} include(s) against the layers' order; {len(seen)} known exception(s)")
sys.exit(1 if problems else 0)
