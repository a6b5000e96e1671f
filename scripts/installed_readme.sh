#!/bin/sh
# The README as it is installed: the project's README with its sections on running the demo
# and on building from source (from "## Two commands" up to "## Running it") replaced by
# doc/README.installed.md, which tells where the installed door, its examples and its
# service files are; the programs are named as installed, in PATH, not in build/, and the
# examples by their installed paths (below DOCDIR, /usr/share/doc/tovran unless given), so its
# commands work from any folder, and the
# pictures as they lie beside it. Stops when either heading is gone, so a renamed section is
# noticed.
#
#   installed_readme.sh README.md doc/README.installed.md [DOCDIR] > OUT
set -eu
readme=$1
intro=$2
docdir=${3:-/usr/share/doc/tovran}
for heading in "## Two commands" "## Running it"; do
  grep -qx "$heading" "$readme" || {
    echo "installed_readme.sh: $readme has no heading \"$heading\"" >&2
    exit 1
  }
done
awk -v intro="$intro" -v docdir="$docdir" '
  $0 == "## Two commands" { while ((getline line < intro) > 0) print line; skip = 1; next }
  $0 == "## Running it" { skip = 0 }
  !skip {
    gsub("/path/to/build/tovran", "tovran")
    gsub("build/bbsfixture", "bbsfixture")
    gsub("build/tovran", "tovran")
    gsub(" examples/", " " docdir "/examples/")
    gsub("`examples/", "`" docdir "/examples/")
    # The pictures lie beside the installed README.
    gsub("\\]\\(doc/", "](")
    print
  }
' "$readme"
