#!/usr/bin/env python3
"""Fails when the folders of src/app include each other in a circle.

An edge A -> B is a file in src/app/A that includes "app/B/...". The folders must form a
one-way graph: features include app/common, app/shell (the composition root) includes the
features, and nothing includes app/shell back. Every circle found is printed with one file
and include line per edge, so that the include to move is plain.

folder-cycles.allow names includes left out of the graph while their host interface is being
written, one "file include" a line with the reason above it; an entry that no longer matches
an include fails too, so that the list only shrinks.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src" / "app"
INCLUDE = re.compile(r'^\s*#\s*include\s+"(app/([^/"]+)/[^"]+)"', re.MULTILINE)
ALLOW = pathlib.Path(__file__).resolve().parent / "folder-cycles.allow"


def allowed():
    """{(file, include)} from the allowance file: comments and blank lines skipped."""
    pairs = set()
    if ALLOW.exists():
        for line in ALLOW.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                file, include = line.split()
                pairs.add((file, include))
    return pairs


def edges(allowance, used):
    """{from: {to: (file, line)}}: one example include per folder edge."""
    graph = {}
    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == ROOT:
            continue  # main.cpp, the program's entry, may include anything
        folder = path.relative_to(ROOT).parts[0]
        text = path.read_text(encoding="utf-8")
        graph.setdefault(folder, {})
        name = str(path.relative_to(ROOT.parent.parent))
        for m in INCLUDE.finditer(text):
            target = m.group(2)
            if (name, m.group(1)) in allowance:
                used.add((name, m.group(1)))
                continue
            if target != folder:
                line = text.count("\n", 0, m.start()) + 1
                graph[folder].setdefault(target, (name, line))
    return graph


def cycles(graph):
    """The elementary circles, each once, smallest folder first (Johnson's graphs are tiny)."""
    found = []
    nodes = sorted(graph)

    def walk(start, node, trail):
        for nxt in sorted(graph.get(node, {})):
            if nxt == start:
                found.append(trail + [start])
            elif nxt > start and nxt not in trail:
                walk(start, nxt, trail + [nxt])

    for start in nodes:
        walk(start, start, [start])
    return found


def main():
    allowance = allowed()
    used = set()
    graph = edges(allowance, used)
    circles = cycles(graph)
    stale = sorted(allowance - used)
    for file, include in stale:
        print(f"folder-cycles.allow: {file} no longer includes {include}: remove the line")
    for circle in circles:
        print("folder cycle: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            file, line = graph[a][b]
            print(f"    {a} -> {b}: {file}:{line}")
    if circles:
        print(f"{len(circles)} folder cycle(s) in src/app")
    if circles or stale:
        return 1
    print("src/app folders: no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
