# Front door for the build: everything lands in build/ (build-asan/ for the sanitizer build).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

PREFIX ?= /usr/local
DESTDIR ?=
BINDIR = $(DESTDIR)$(PREFIX)/bin
MAN1DIR = $(DESTDIR)$(PREFIX)/share/man/man1
DOCDIR = $(DESTDIR)$(PREFIX)/share/doc/tovran

.PHONY: all bootstrap build test test-asan check-tree format bench fuzz demo demo-call pictures install uninstall clean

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

# What a reviewer checks by eye: includes run down the floors only, and the tree is formatted.
FORMAT_FILES = $(shell find src tests tools bench -name '*.h' -o -name '*.cpp' | sort)
CLANG_FORMAT = $(shell command -v clang-format-14 || command -v clang-format)
check-tree:
	@sh scripts/bootstrap.sh check
	@python3 scripts/check_floors.py src && echo "floors: every include runs down"
	@$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES) && echo "clang-format: $(words $(FORMAT_FILES)) files formatted"

format:
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

# What is measured is the release build, in a folder of its own (build-release/), built with the
# flags a package is; the boards are kept below build/bench-board.
BENCH_TYPE ?= Release
BENCH_DIR = build-release
BENCH_TARGETS = tovran tovran_scan_bench tovran_reference_lister rawpack
$(BENCH_DIR)/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BENCH_TYPE)

bench: bootstrap $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS) --target $(BENCH_TARGETS)
	$(BENCH_DIR)/tovran_scan_bench $(BENCH_ARGS)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target tovran_bench >/dev/null 2>&1 && [ -x $(BENCH_DIR)/tovran_bench ] && $(BENCH_DIR)/tovran_bench || echo "no micro-benchmarks built (Google Benchmark missing)"

# The libFuzzer targets (clang), each run for FUZZ_SECONDS; not part of test.
fuzz:
	@JOBS=$(JOBS) sh scripts/fuzz.sh

# One whole call of a scripted caller on the demo board; the last line names the archive.
demo: build
	@build/democall examples/demo build/demo build/tovran

# The demo board as a local call on this terminal; the listing is copied, not sent.
demo-call: build
	@build/democall --local examples/demo build/demo-call build/tovran

# The README's pictures (doc/console.png, doc/caller.png) from real runs in tmux.
pictures: build
	@sh scripts/bootstrap.sh pictures
	@/usr/bin/python3 scripts/console_pictures.py build

install: build
	install -d $(BINDIR) $(MAN1DIR) $(DOCDIR)/examples
	install -m 755 build/tovran $(BINDIR)/tovran
	install -m 755 build/bbsfixture $(BINDIR)/bbsfixture
	install -m 644 doc/tovran.1 $(MAN1DIR)/tovran.1
	install -m 644 README.md $(DOCDIR)/README.md
	install -m 644 examples/demo/board.txt examples/demo/tovran.cfg examples/demo/local.cfg \
	  examples/demo/header.txt examples/demo/footer.txt $(DOCDIR)/examples

uninstall:
	rm -f $(BINDIR)/tovran $(BINDIR)/bbsfixture $(MAN1DIR)/tovran.1
	rm -rf $(DOCDIR)

clean:
	rm -rf build build-asan build-fuzz build-release
