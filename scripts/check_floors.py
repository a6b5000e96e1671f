#!/usr/bin/env python3
"""Checks that every include in src/ runs down the floors, never up or sideways into a floor
that may not see it, and that inside a folder no two modules include each other, however
indirectly. A module is foo.h with foo.cpp. Exit 1 with one line per finding."""

import pathlib
import re
import sys

# The floors, lowest first. A folder may include its own floor and the floors below it; a
# folder listed in `reached_only_from` may be included from those folders (and main.cpp) alone.
FLOORS = [
    ["util"],
    ["platform"],
    ["emulated"],
    ["host"],
    ["serial"],
    ["run"],
    ["terminal"],
    ["config", "listing", "transfer"],
    ["boards"],
    ["boards/*"],
    ["door"],
]
REACHED_ONLY_FROM = {
    "emulated": {"emulated", "host"},
    "host": {"host"},
}
MAIN = "main.cpp"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of(folder):
    # Each board's own folder, boards/NAME, sits on the floor of boards/*.
    key = "boards/*" if folder.startswith("boards/") else folder
    for level, folders in enumerate(FLOORS):
        if key in folders:
            return level
    return None


def folder_of_parts(parts):
    """The folder of a path's parts below src/: boards/NAME for a board's own files."""
    if len(parts) > 2 and parts[0] == "boards":
        return "boards/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def module_of(path):
    return path.with_suffix("").as_posix()


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    graph = {}  # module -> modules of the same folder it includes
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root)
        folder = folder_of_parts(rel.parts)
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            parts = target.split("/")
            if len(parts) != 2 and not (len(parts) == 3 and parts[0] == "boards"):
                problems.append(f"{rel}: include \"{target}\" is not folder/file")
                continue
            to_folder = folder_of_parts(parts)
            to_level = floor_of(to_folder)
            if to_level is None:
                problems.append(f"{rel}: include \"{target}\": folder {to_folder} is on no floor")
                continue
            if folder is None:
                if rel.as_posix() != MAIN:
                    problems.append(f"{rel}: a source outside the floors")
                continue
            if floor_of(folder) is None:
                problems.append(f"{rel}: folder {folder} is on no floor")
                continue
            allowed = REACHED_ONLY_FROM.get(to_folder)
            if allowed is not None and folder not in allowed:
                problems.append(f"{rel}: include \"{target}\": {to_folder}/ is reached only "
                                f"from {', '.join(sorted(allowed))} and {MAIN}")
            elif (folder.startswith("boards/") and to_folder.startswith("boards/")
                  and folder != to_folder):
                problems.append(f"{rel}: include \"{target}\": one board's folder never "
                                f"includes another's ({to_folder}/)")
            elif to_level > floor_of(folder):
                problems.append(f"{rel}: include \"{target}\" runs up from {folder}/ to "
                                f"{to_folder}/")
            if to_folder == folder:
                a = module_of(rel)
                b = module_of(pathlib.Path(target))
                if a != b:
                    graph.setdefault(a, set()).add(b)

    # Inside a folder: no module reaches itself through its includes.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                cycle = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                problems.append("modules include each other: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
