#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz/ and runs each for FUZZ_SECONDS (default 25)
# over a working copy of its seed corpus. Inputs that break a rule are kept in
# build-fuzz/artifacts/; the run ends non-zero when any target found one.
set -u
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-25}"
jobs="${JOBS:-2}"
sh scripts/bootstrap.sh fuzz || exit 1
cxx="$(command -v clang++-14 || command -v clang++)"
if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DTOVRAN_FUZZ=ON || exit 1
fi
cmake --build build-fuzz -j "$jobs" || exit 1
mkdir -p build-fuzz/artifacts
failed=""
for target in config area_scan acs caller_files key_decoding caller_run caller_keys telnet; do
  binary="build-fuzz/${target}_fuzz"
  work="build-fuzz/corpus/$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$binary" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
      -dict=tests/fuzz/tovran.dict -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
      "$work" "tests/fuzz/corpus/$target" 2>"build-fuzz/$target.log"; then
    failed="$failed $target"
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added|^(==[0-9]+==)?ERROR|rule broken|^SUMMARY' \
    "build-fuzz/$target.log" | sed "s/^/  $target: /"
done
if [ -n "$failed" ]; then
  echo "fuzz: inputs that break the rules found by:$failed (see build-fuzz/artifacts/ and build-fuzz/*.log)" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a finding"
