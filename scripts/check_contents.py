#!/usr/bin/env python3
"""Checks that the README's "Repository contents" names every folder of the tree that a
newcomer looks for (each top-level folder, each room of src/, each board of src/boards/, each
suite of tests/) and names nothing that is not there. An entry marked "(planned)" is a folder
still to come: it must not exist yet, and once it does the mark must go. Exit 1 with one line
per finding."""

import pathlib
import re
import subprocess
import sys

SECTION = "## Repository contents"
# A list item that opens with a path in backticks: "- `src/util/`: ..." or
# "- `src/boards/` (planned): ...". A path ending in "/" is a folder, any other a file.
ENTRY = re.compile(r"^- `([^`]+)`( \(planned\))?:", re.M)


def section(readme):
    start = readme.find("\n" + SECTION + "\n")
    if start < 0:
        return None
    rest = readme[start + len(SECTION) + 2 :]
    end = rest.find("\n## ")
    return rest if end < 0 else rest[:end]


def tracked_files(root):
    # The files git knows of (build folders and other ignored output do not count); outside
    # a checkout, every file below root but those of hidden and build folders.
    try:
        out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], capture_output=True,
                             check=True).stdout.decode()
        return [p for p in out.split("\0") if p]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for path in root.rglob("*"):
            rel = path.relative_to(root)
            if path.is_file() and not rel.parts[0].startswith("build"):
                files.append(rel.as_posix())
        return files


def folders_to_name(files):
    # Top-level folders, src/ and tests/ one level down, and src/boards/ one further.
    folders = set()
    for name in files:
        parts = name.split("/")[:-1]
        if not parts:
            continue
        folders.add(parts[0] + "/")
        if parts[0] in ("src", "tests") and len(parts) > 1:
            folders.add("/".join(parts[:2]) + "/")
        if parts[:2] == ["src", "boards"] and len(parts) > 2:
            folders.add("/".join(parts[:3]) + "/")
    return folders


def findings(root):
    readme = (root / "README.md").read_text(encoding="utf-8")
    text = section(readme)
    if text is None:
        return [f'README.md: no section "{SECTION}"']
    files = tracked_files(root)
    present = folders_to_name(files)
    known_folders = {"/".join(f.split("/")[:n]) + "/" for f in files
                     for n in range(1, f.count("/") + 1)}
    out = []
    named = set()
    for path, planned in ENTRY.findall(text):
        named.add(path)
        exists = path in known_folders if path.endswith("/") else path in files
        if planned and exists:
            out.append(f"README.md: {path} is there now: drop its (planned)")
        elif not planned and not exists:
            out.append(f"README.md: {path} is named but not in the tree")
    for folder in sorted(present - named):
        out.append(f"README.md: {folder} is not named in {SECTION}")
    return out


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = findings(root)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
