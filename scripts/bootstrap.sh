#!/bin/sh
# Makes sure the Debian packages the build and the tests need are installed.
# As root it installs what is missing with apt-get; otherwise it names the packages.
set -u
need="cmake ninja-build g++ libgtest-dev libbenchmark-dev libvterm-dev lrzsz zip unzip man-db"
# `bootstrap.sh pictures`: what scripts/console_pictures.py needs as well (make pictures).
[ "${1:-}" = "pictures" ] && need="$need tmux python3-pil fonts-dejavu-core"
# `bootstrap.sh fuzz`: the fuzz targets need clang and its libFuzzer as well.
[ "${1:-}" = "fuzz" ] && need="$need clang-14 libclang-rt-14-dev"
# `bootstrap.sh check`: the tree's checks (make check-tree) need clang-format and python3.
[ "${1:-}" = "check" ] && need="$need clang-format-14 python3"
missing=""
for pkg in $need; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  apt-get install -y -qq $missing >/dev/null || { echo "bootstrap: apt-get failed for$missing" >&2; exit 1; }
else
  echo "bootstrap: please install these Debian packages:$missing" >&2
  exit 1
fi
