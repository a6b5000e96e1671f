# Front door for the build: everything lands in build/ (build-asan/ for the sanitizer build,
# build-deb/ for the package).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Ninja when it is there, CMake's default generator otherwise.
GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
CMAKE_FLAGS ?= $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The build that `make install` installs from.
BUILD_DIR ?= build

PREFIX ?= /usr/local
DESTDIR ?=
BINDIR = $(DESTDIR)$(PREFIX)/bin
MAN1DIR = $(DESTDIR)$(PREFIX)/share/man/man1
DOCDIR = $(DESTDIR)$(PREFIX)/share/doc/tovran
UNITDIR = $(DESTDIR)$(PREFIX)/lib/systemd/system
# The folders `make install` made (so that uninstall takes away those and no other).
MADE_FOLDERS = $(DOCDIR)/installed-folders
# PACKAGE=yes: installing into a package's tree, which keeps no such record.
PACKAGE ?= no

.PHONY: all bootstrap build compile test test-asan check-tree format bench fuzz demo demo-call pictures \
  install uninstall deb deb-check clean

all: build

bootstrap:
	@sh scripts/bootstrap.sh build

# Configures a build folder the first time; CMake itself configures again when a list changes.
configure = @[ -f $(1)/CMakeCache.txt ] || cmake -S . -B $(1) $(CMAKE_FLAGS) $(2)
# Configures it again, keeping its cache, so that a test library installed since is found.
reconfigure = @if [ -f $(1)/CMakeCache.txt ]; then cmake -S . -B $(1) >/dev/null; \
  else cmake -S . -B $(1) $(CMAKE_FLAGS) $(2); fi
# Stops with what `make test` needs when the build folder has no tests.
tests_built = @grep -q '^TOVRAN_HAVE_GTEST:INTERNAL=ON' $(1)/CMakeCache.txt || { \
  echo "make test needs GoogleTest (the header gtest/gtest.h and its library; Debian package" \
  "libgtest-dev), and sz, rz (lrzsz), zip and unzip for the end-to-end tests" >&2; exit 1; }

build: bootstrap
	@$(MAKE) --no-print-directory compile

# The build alone, installing nothing.
compile:
	$(call configure,build)
	cmake --build build -j $(JOBS)

test:
	@sh scripts/bootstrap.sh test
	$(call reconfigure,build)
	$(call tests_built,build)
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan:
	@sh scripts/bootstrap.sh test
	$(call reconfigure,build-asan,-DTOVRAN_SANITIZE=ON)
	$(call tests_built,build-asan)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# What a reviewer checks by eye: includes run down the floors only, and the tree is formatted.
FORMAT_FILES = $(shell find src tests tools bench -name '*.h' -o -name '*.cpp' | sort)
CLANG_FORMAT = $(shell command -v clang-format-14 || command -v clang-format)
check-tree:
	@sh scripts/bootstrap.sh check
	@python3 scripts/check_floors.py src && echo "floors: every include runs down"
	@python3 scripts/check_contents.py && echo "README: every folder named, every folder named there"
	@! git grep -n -E '^(<<<<<<<|>>>>>>>)( |$$)' -- . ':!Makefile' || { echo "merge conflict markers left in the tree"; exit 1; }
	@echo "no merge conflict markers"
	@$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES) && echo "clang-format: $(words $(FORMAT_FILES)) files formatted"

format:
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

# What is measured is the build the package ships: Release with the distribution's compiler
# and linker flags (dpkg-buildflags, where there is one), in a folder of its own, build-release/;
# the boards are kept below build/bench-board.
BENCH_DIR = build-release
BENCH_TARGETS = tovran tovran_scan_bench tovran_reference_lister rawpack
bench: bootstrap
	@[ -f $(BENCH_DIR)/CMakeCache.txt ] || \
	  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS 2>/dev/null) $$(dpkg-buildflags --get CPPFLAGS 2>/dev/null)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS 2>/dev/null)" \
	  cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target $(BENCH_TARGETS)
	$(BENCH_DIR)/tovran_scan_bench $(BENCH_ARGS)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target tovran_bench >/dev/null 2>&1 && [ -x $(BENCH_DIR)/tovran_bench ] && $(BENCH_DIR)/tovran_bench || echo "no micro-benchmarks built (Google Benchmark missing)"

# The libFuzzer targets (clang), each run for FUZZ_SECONDS; not part of test.
fuzz:
	@JOBS=$(JOBS) sh scripts/fuzz.sh

# One whole call of a scripted caller on the demo board; the last line names the archive.
demo:
	@sh scripts/bootstrap.sh test
	@$(MAKE) --no-print-directory compile
	@build/democall examples/demo build/demo build/tovran

# The demo board as a local call on this terminal; the listing is copied, not sent.
demo-call:
	@sh scripts/bootstrap.sh test
	@$(MAKE) --no-print-directory compile
	@build/democall --local examples/demo build/demo-call build/tovran

# The README's pictures (doc/console.png, doc/caller.png) from real runs in tmux.
pictures:
	@sh scripts/bootstrap.sh test
	@sh scripts/bootstrap.sh pictures
	@$(MAKE) --no-print-directory compile
	@/usr/bin/python3 scripts/console_pictures.py build

# Installs the door from $(BUILD_DIR), building what is missing; it never installs a package.
install:
	$(call configure,$(BUILD_DIR))
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tovran bbsfixture
	@made=""; for d in $(DESTDIR)$(PREFIX)/share $(DESTDIR)$(PREFIX)/share/man $(MAN1DIR) $(DESTDIR)$(PREFIX)/share/doc \
	  $(DOCDIR) $(DESTDIR)$(PREFIX)/lib $(DESTDIR)$(PREFIX)/lib/systemd $(UNITDIR); do \
	  [ -d "$$d" ] || made="$$made $$d"; done; \
	install -d $(BINDIR) $(MAN1DIR) $(DOCDIR) $(UNITDIR); \
	if [ "$(PACKAGE)" != yes ]; then \
	  { [ -f $(MADE_FOLDERS) ] && cat $(MADE_FOLDERS); for d in $$made; do echo "$$d"; done; } \
	    > $(MADE_FOLDERS).new && mv $(MADE_FOLDERS).new $(MADE_FOLDERS); fi
	install -m 755 $(BUILD_DIR)/tovran $(BINDIR)/tovran
	install -m 755 $(BUILD_DIR)/bbsfixture $(BINDIR)/bbsfixture
	install -m 644 doc/tovran.1 doc/bbsfixture.1 $(MAN1DIR)
	sh scripts/installed_readme.sh README.md doc/README.installed.md > $(DOCDIR)/README.md
	chmod 644 $(DOCDIR)/README.md
	install -m 644 doc/caller.png doc/console.png $(DOCDIR)
	cd examples && find . -type f ! -name '.*' | sort | while read -r f; do \
	  mode=644; [ -x "$$f" ] && mode=755; \
	  install -D -m $$mode "$$f" "$(DOCDIR)/examples/$$f" || exit 1; done
	sed 's|@BINDIR@|$(PREFIX)/bin|g' packaging/tovran-nightly@.service.in > $(UNITDIR)/tovran-nightly@.service
	chmod 644 $(UNITDIR)/tovran-nightly@.service
	install -m 644 packaging/tovran-nightly@.timer $(UNITDIR)/tovran-nightly@.timer

# Takes away what install put in place and the folders it made (bin/ and the prefix stay).
uninstall:
	rm -f $(BINDIR)/tovran $(BINDIR)/bbsfixture $(MAN1DIR)/tovran.1 $(MAN1DIR)/bbsfixture.1 \
	  $(UNITDIR)/tovran-nightly@.service $(UNITDIR)/tovran-nightly@.timer
	@made=$$(cat $(MADE_FOLDERS) 2>/dev/null); rm -rf $(DOCDIR); \
	for d in $$(printf '%s\n' $$made | sort -r); do rmdir "$$d" 2>/dev/null || true; done

# The Debian package build-deb/tovran_VERSION_ARCH.deb, built Release and stripped.
deb:
	@sh scripts/bootstrap.sh deb
	@JOBS=$(JOBS) sh scripts/make_deb.sh

# The package built, checked by lintian, installed, its demo run, and purged without a trace.
deb-check:
	@sh scripts/bootstrap.sh deb-check
	@JOBS=$(JOBS) sh scripts/deb_check.sh

clean:
	rm -rf build build-asan build-fuzz build-deb build-release
