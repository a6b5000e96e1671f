#!/bin/sh
# The package checked as a SysOp meets it (make deb-check; run as root, on a machine where
# tovran is not installed otherwise):
#   1. make deb builds it and lintian finds no error and no warning;
#   2. dpkg -i installs it; the installed door names its version, the installed README
#      points at nothing of the source tree and has its pictures, its board to try the door
#      on is made and checked by its own commands run from the root folder, the units are
#      sound, the log folder is made;
#   3. the installed demo (examples/demo/run-demo.sh) writes the demo board into a
#      temporary folder and lists it with the installed door, logging to /var/log/tovran;
#   4. dpkg --purge leaves the file system as it was before the install, the call logs
#      gone with it;
#   5. make install into a staging folder and make uninstall leave only the bin folder.
set -eu
cd "$(dirname "$0")/.."
fail() {
  echo "deb-check: $*" >&2
  exit 1
}
[ "$(id -u)" = 0 ] || fail "installs and purges the package, so it runs as root"
if dpkg-query -W -f='${Status}\n' tovran 2>/dev/null | grep -q ' installed$'; then
  fail "tovran is installed on this machine already; this check would purge it"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tovran-deb-check.XXXXXX")
installed=no
logs=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg --purge tovran >/dev/null 2>&1 || true; fi
  if [ "$logs" = yes ]; then rm -rf /var/log/tovran; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "deb-check: building the package"
sh scripts/make_deb.sh >"$work/make-deb.txt" 2>&1 || { cat "$work/make-deb.txt"; fail "make deb failed"; }
deb=$(tail -n 1 "$work/make-deb.txt")
[ -f "$deb" ] || fail "make_deb.sh made no package"

echo "deb-check: lintian $deb"
# lintian warns that it runs as root; its findings are what counts.
if lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1; then lintian_rc=0; else lintian_rc=$?; fi
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" || true
[ "$lintian_rc" = 0 ] || fail "lintian finds errors or warnings (exit code $lintian_rc)"

# Every path of the file system outside the package manager's and the logs' own records.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/lib/dpkg -o -path /var/log -o -path /var/cache \
    -o -path /var/lib/apt -o -path /work -o -path /root \) -prune -o -print 2>/dev/null |
    LC_ALL=C sort
}
snapshot >"$work/before.txt"

echo "deb-check: dpkg -i"
# The package makes the log folder when there is none; the purge is to take it away again.
[ -e /var/log/tovran ] || logs=yes
installed=yes
dpkg -i "$deb" >"$work/dpkg-install.txt" 2>&1 || { cat "$work/dpkg-install.txt"; fail "dpkg -i failed"; }
[ "$(/usr/bin/tovran --version | head -n 1 | cut -d' ' -f1-2)" = "tovran $(dpkg-query -W -f='${Version}' tovran)" ] ||
  fail "the installed tovran does not name the package's version"
/usr/bin/bbsfixture --help | grep -q '^usage: bbsfixture' || fail "bbsfixture --help"
for page in tovran bbsfixture; do
  [ -f /usr/share/man/man1/$page.1.gz ] || fail "no manual page $page(1)"
done
# The installed page names the door where the package put it.
zcat /usr/share/man/man1/tovran.1.gz | grep -n '/usr/local/bin' && fail "tovran(1) names /usr/local/bin, not /usr/bin"
zcat /usr/share/man/man1/tovran.1.gz | grep -q '/usr/bin/tovran /S' || fail "tovran(1)'s crontab names no /usr/bin/tovran"
doc=/usr/share/doc/tovran
grep -n 'make demo\|build/' $doc/README.md && fail "the installed README points at the source tree"
for picture in $(sed -n 's/.*](\([^)]*\.png\)).*/\1/p' $doc/README.md); do
  [ -f "$doc/$picture" ] || fail "the installed README shows $picture, which is not installed"
done
if [ "$logs" = yes ]; then
  [ "$(stat -c '%U %a %F' /var/log/tovran)" = "root 755 directory" ] ||
    fail "the package made no log folder /var/log/tovran, root's, mode 755"
fi
# The installed README's board to try the door on, by its own commands, from another folder:
# from "A board to try it on" the command lines down to its --check.
awk '/^\*\*A board to try it on\.\*\*/ { on = 1; next }
  on && /^    / { sub(/^    /, ""); print; if ($0 ~ /--check/) exit }' $doc/README.md |
  sed "s|/srv/tryout|$work/tryout|g" >"$work/tryout.sh"
grep -q -- --check "$work/tryout.sh" || fail "the installed README has no board to try the door on"
(cd / && sh -e "$work/tryout.sh") >"$work/tryout.txt" 2>&1 ||
  { cat "$work/tryout.sh" "$work/tryout.txt"; fail "the installed README's board to try the door on fails"; }
if command -v systemd-analyze >/dev/null 2>&1; then
  # A template is checked as one of its instances.
  mkdir -p "$work/units" "$work/board"
  instance=$(systemd-escape --path "$work/board")
  cp /usr/lib/systemd/system/tovran-nightly@.service "$work/units/tovran-nightly@$instance.service"
  cp /usr/lib/systemd/system/tovran-nightly@.timer "$work/units/tovran-nightly@$instance.timer"
  (cd "$work/units" && SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no \
    "tovran-nightly@$instance.service" "tovran-nightly@$instance.timer") ||
    fail "systemd-analyze finds fault with the units"
fi

echo "deb-check: the installed demo"
# The call log in the package's log folder, which the purge is to take away with it.
if [ "$logs" = yes ]; then
  # As the README sets it up for the board's user (root here, whom the demo runs as).
  install -d -o root -g root /var/log/tovran
  echo "an older call log" >/var/log/tovran/calls.log.1
fi
if [ "$logs" = yes ]; then log=/var/log/tovran/calls.log; else log=$work/calls.log; fi
TOVRAN_LOG=$log sh $doc/examples/demo/run-demo.sh "$work/demo" </dev/null >"$work/demo.txt" 2>&1 ||
  { cat "$work/demo.txt"; fail "the installed demo failed"; }
grep -q 'SysOp listing' "$log" || fail "the installed door wrote no call log to $log"
# The demo board's areas but the excluded uploads: 3 + 3 + 1 files, their sizes rounded up
# to whole k each (3 + 1 + 23 + 144 + 38 + 113 + 25).
for text in "FILE AREA: (General Files)" "FILE AREA: (Programming)" "FILE AREA: (SysOp Only)" \
  "TOTAL of 347k in 7 file(s)" "The Springfield Renegade BBS" "Listing made by TOVRAN" \
  "The demonstration board and its listing: $work/demo/ALLFILES.TXT"; do
  grep -qF "$text" "$work/demo.txt" || { cat "$work/demo.txt"; fail "the demo's listing lacks: $text"; }
done
grep -q NEWGAME.ZIP "$work/demo.txt" && fail "the demo listed the excluded uploads"
# The installed door's check of the setup finds nothing wrong with the demo board.
for mode in "" /S; do
  # shellcheck disable=SC2086
  (cd "$work/demo" && TOVRAN_DRIVE_C="$work/demo/C" /usr/bin/tovran --check $mode) ||
    fail "tovran --check $mode finds fault with the installed demo board"
done
rm -rf "$work/demo" "$work/units" "$work/board"

echo "deb-check: dpkg --purge"
dpkg --purge tovran >"$work/dpkg-purge.txt" 2>&1 || { cat "$work/dpkg-purge.txt"; fail "dpkg --purge failed"; }
installed=no
if [ "$logs" = yes ]; then
  [ -e /var/log/tovran ] && fail "the purge left the call logs of /var/log/tovran"
  logs=no
fi
snapshot >"$work/after.txt"
# What appeared or went meanwhile and belongs to no package (another package installed at
# the same time is not this one's trace).
LC_ALL=C comm -3 "$work/before.txt" "$work/after.txt" | sed 's/^\t//' >"$work/changed.txt"
left=""
while read -r path; do
  dpkg -S "$path" >/dev/null 2>&1 || left="$left
  $path"
done <"$work/changed.txt"
[ -z "$left" ] || fail "the install and purge changed these:$left"

echo "deb-check: make install and make uninstall"
make --no-print-directory install DESTDIR="$work/stage" BUILD_DIR=build-deb JOBS="${JOBS:-2}" >/dev/null
[ -x "$work/stage/usr/local/bin/tovran" ] || fail "make install put no door in place"
make --no-print-directory uninstall DESTDIR="$work/stage" BUILD_DIR=build-deb >/dev/null
remaining=$(cd "$work/stage" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$remaining" = "./usr ./usr/local ./usr/local/bin " ] ||
  fail "make uninstall left more than the bin folder: $remaining"

echo "deb-check: $deb is clean, installs, runs its demo and purges without a trace"
