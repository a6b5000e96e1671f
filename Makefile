# Front door for the build: everything lands in build/ (build-asan/ for the sanitizer build).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all bootstrap build test test-asan bench fuzz clean

all: build

bootstrap:
	@sh scripts/bootstrap.sh

build/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B build $(CMAKE_FLAGS)

build: bootstrap build/build.ninja
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

build-asan/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DTOVRAN_SANITIZE=ON

test-asan: bootstrap build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	build/tovran_scan_bench
	@if [ -x build/tovran_bench ]; then build/tovran_bench; else echo "no micro-benchmarks built (Google Benchmark missing)"; fi

# The libFuzzer targets (clang), each run for FUZZ_SECONDS; not part of test.
fuzz:
	@JOBS=$(JOBS) sh scripts/fuzz.sh

clean:
	rm -rf build build-asan build-fuzz
