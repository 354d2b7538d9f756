#!/usr/bin/env python3
"""The game's folders are floors: a file includes only headers of its own
folder or of a folder below it, and no folders include each other in a circle.

Reads the #include lines of game/ (and the binding table's $#include lines),
prints every include that points up a floor and every circle between folders,
and fails when it finds either.

usage: check_floors.py SOURCE_DIR [--floors f1,f2,...]   (lowest floor first;
a folder of game/ missing from the list is reported and fails the check)
"""
import argparse
import itertools
import pathlib
import re
import sys

FLOORS = ["core", "rules", "script", "battle", "stage", "campaign", "app"]

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--floors", default=",".join(FLOORS))
args = parser.parse_args()
root = pathlib.Path(args.root) / "game"
floors = args.floors.split(",")
rank = {name: i for i, name in enumerate(floors)}

include = re.compile(r'^[ \t]*(?:#[ \t]*include|\$#include)[ \t]*"([A-Za-z_]+)/[^"]+"', re.M)
edges = {}  # (from folder, to folder) -> [file: include line]
up = []
unknown = set()
for path in sorted(root.rglob("*")):
    if path.suffix not in (".cpp", ".h", ".pkg") or not path.is_file():
        continue
    rel = path.relative_to(root)
    if len(rel.parts) < 2:
        continue
    source = rel.parts[0]
    text = path.read_text(encoding="utf-8", errors="replace")
    for m in include.finditer(text):
        target = m.group(1)
        if not (root / target).is_dir():
            continue  # a platform header ("win32/Text.h", "stagedsave/...")
        for folder in (source, target):
            if folder not in rank:
                unknown.add(folder)
        line = text.count("\n", 0, m.start()) + 1
        where = f"game/{rel}:{line}: {m.group(0).strip()}"
        if target != source:
            edges.setdefault((source, target), []).append(where)
        if source in rank and target in rank and rank[target] > rank[source]:
            up.append(where)

# Circles: every elementary cycle of the folder graph, each once (from its
# lowest-named folder).
folders = sorted({f for e in edges for f in e})
succ = {f: sorted(t for (s, t) in edges if s == f) for f in folders}
circles = []


def walk(start, node, path):
    for nxt in succ[node]:
        if nxt == start:
            circles.append(path + [start])
        elif nxt > start and nxt not in path:
            walk(start, nxt, path + [nxt])


for f in folders:
    walk(f, f, [f])

for folder in sorted(unknown):
    print(f"game/{folder}/: a folder that is no floor of the list ({args.floors})")
for where in up:
    print(f"up a floor: {where}")
pairs = [(a, b) for a, b in itertools.combinations(folders, 2) if (a, b) in edges and (b, a) in edges]
for a, b in pairs:
    print(f"include each other: {a}/ and {b}/")
for c in circles:
    print("circle: " + " -> ".join(c))
print(f"{len(up)} includes up a floor, {len(pairs)} folder pairs that include each other, "
      f"{len(circles)} circles between folders")
sys.exit(1 if up or circles or unknown else 0)
