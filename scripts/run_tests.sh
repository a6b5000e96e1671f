#!/bin/sh
# Builds a build folder and runs its tests, saying little: the build's output goes to
# BUILD/build.log and is shown only when the build fails; of ctest's, the summary and every
# failing test's output in full are shown (BUILD/ctest.log keeps all of it).
#
#   run_tests.sh BUILD JOBS
set -u
build=$1
jobs=$2
echo "building $build (its output in $build/build.log)"
if ! cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  echo "the build of $build failed" >&2
  exit 1
fi
echo "running the tests of $build (every line of it in $build/ctest.log)"
(cd "$build" && ctest --output-on-failure -j "$jobs") >"$build/ctest.log" 2>&1
rc=$?
# The passing tests' lines are left out; everything else stays, the failures' output whole.
grep -v -E '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$|^Test project ' \
  "$build/ctest.log"
exit $rc
