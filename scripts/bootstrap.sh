#!/bin/sh
# Makes sure the tools and headers a make target needs are there, by looking for them (not
# for packages), so it works on systems without dpkg too.
#
#   bootstrap.sh build|demo|test|check|pictures|fuzz|deb|deb-check
#
# What is missing is named with its Debian package. As root, where apt-get is there, the
# build and test targets install what is missing; every other case only names it. A target
# that cannot do without something missing ends with exit code 1.
set -u
target="${1:-build}"

missing=""   # "what (Debian package)" lines of what the target cannot do without
packages=""  # the Debian packages of everything missing, optional things included
optional=""  # what only some tests or figures use

CXX_PROGRAM="${CXX:-}"
if [ -z "$CXX_PROGRAM" ]; then
  for candidate in c++ g++ clang++; do
    if command -v "$candidate" >/dev/null 2>&1; then CXX_PROGRAM="$candidate"; break; fi
  done
fi

# need KIND WHAT PACKAGE: KIND "tool" (a program in PATH), "header" (an include the C++
# compiler finds) or "python" (a module python3 imports).
found() {
  case "$1" in
    tool) command -v "$2" >/dev/null 2>&1 ;;
    header)
      [ -n "$CXX_PROGRAM" ] &&
        printf '#include <%s>\n' "$2" | "$CXX_PROGRAM" -x c++ -std=c++20 -E - >/dev/null 2>&1 ;;
    python) command -v python3 >/dev/null 2>&1 && python3 -c "import $2" >/dev/null 2>&1 ;;
  esac
}
need() {
  found "$1" "$2" && return 0
  missing="$missing
  $2 (Debian package $3)"
  packages="$packages $3"
}
want() {
  found "$1" "$2" && return 0
  optional="$optional
  $2 (Debian package $3)"
  packages="$packages $3"
}

compiler() {
  need tool cmake cmake
  if [ -z "$CXX_PROGRAM" ]; then
    missing="$missing
  a C++ compiler: c++, g++ or clang++ (Debian package g++)"
    packages="$packages g++"
  fi
  want tool ninja ninja-build
}

# The libraries the door links: SQLite for ENiGMA½'s file base, nlohmann-json for WWIV's
# configuration.
libraries() {
  need header sqlite3.h libsqlite3-dev
  need header nlohmann/json.hpp nlohmann-json3-dev
}

case "$target" in
  build)
    compiler
    libraries ;;
  demo)
    # The demo call's own needs: the door's protocol and archiver, the caller's rz.
    compiler
    libraries
    need tool sz lrzsz
    need tool rz lrzsz
    need tool zip zip ;;
  test)
    compiler
    libraries
    want tool sqlite3 sqlite3
    need header gtest/gtest.h libgtest-dev
    need tool sz lrzsz
    need tool rz lrzsz
    need tool zip zip
    need tool unzip unzip
    want tool man man-db
    want tool systemd-analyze systemd
    want header vterm.h libvterm-dev
    want header benchmark/benchmark.h libbenchmark-dev
    want tool chromium chromium
    want python jsonschema python3-jsonschema ;;
  check)
    if ! command -v clang-format-14 >/dev/null 2>&1; then need tool clang-format clang-format-14; fi
    need tool python3 python3 ;;
  pictures)
    need tool tmux tmux
    need tool chromium chromium
    need python PIL python3-pil
    if [ ! -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]; then
      missing="$missing
  the DejaVu Sans Mono font (Debian package fonts-dejavu-core)"
      packages="$packages fonts-dejavu-core"
    fi ;;
  fuzz)
    compiler
    libraries
    need tool ninja ninja-build
    need tool clang++-14 clang-14
    if ! found tool clang++-14 || ! clang++-14 -fsanitize=fuzzer -x c++ -o /dev/null - \
        >/dev/null 2>&1 <<'EOF'
extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }
EOF
    then
      missing="$missing
  clang's libFuzzer (Debian package libclang-rt-14-dev)"
      packages="$packages libclang-rt-14-dev"
    fi ;;
  deb | deb-check)
    compiler
    libraries
    need tool dpkg-deb dpkg
    need tool dpkg-shlibdeps dpkg-dev
    need tool dpkg-buildflags dpkg-dev
    need tool strip binutils
    need tool gzip gzip
    if [ "$target" = deb-check ]; then
      need tool lintian lintian
      need tool dpkg dpkg
    fi ;;
  *)
    echo "bootstrap: unknown target $target" >&2
    exit 2 ;;
esac

[ -z "$packages" ] && exit 0
# Only the targets that build or test install anything, and only as root.
case "$target" in build | demo | test | check | pictures | fuzz | deb | deb-check) may_install=yes ;; *) may_install=no ;; esac
if [ "$may_install" = yes ] && [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  # shellcheck disable=SC2086
  packages=$(printf '%s\n' $packages | sort -u | tr '\n' ' ')
  echo "bootstrap: installing $packages"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  # shellcheck disable=SC2086
  apt-get install -y -qq $packages >/dev/null || {
    echo "bootstrap: apt-get failed for $packages" >&2
    exit 1
  }
  exit 0
fi
if [ -n "$optional" ]; then
  echo "bootstrap: make $target goes on without these (optional):$optional" >&2
fi
if [ -n "$missing" ]; then
  echo "bootstrap: make $target needs these, which are missing:$missing" >&2
  exit 1
fi
exit 0
