#!/bin/sh
# The demonstration board written into a folder of its own and listed whole by the door, as
# the SysOp's nightly listing would list it; the listing is printed at the end.
#
#   sh run-demo.sh [FOLDER]
#
# FOLDER (made when missing) defaults to a new temporary folder; remove it when done.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tovran=${TOVRAN:-tovran}
bbsfixture=${BBSFIXTURE:-bbsfixture}
if [ $# -gt 0 ]; then
  board=$1
  mkdir -p -- "$board"
else
  board=$(mktemp -d "${TMPDIR:-/tmp}/tovran-demo.XXXXXX")
fi
board=$(cd "$board" && pwd)
"$bbsfixture" "$here/board.txt" "$board" >/dev/null
# The header and footer lie where the configuration's DOS paths lead, C:\DOORS\TOVRAN\ on
# drive C: below the board.
mkdir -p "$board/C/DOORS/TOVRAN"
cp "$here/header.txt" "$board/C/DOORS/TOVRAN/HEADER.TXT"
cp "$here/footer.txt" "$board/C/DOORS/TOVRAN/FOOTER.TXT"
cd "$board"
TOVRAN_DRIVE_C="$board/C" "$tovran" /S
cat ALLFILES.TXT
echo "The demonstration board and its listing: $board/ALLFILES.TXT"
