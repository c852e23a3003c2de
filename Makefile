# Front door: `make play` and `make test` do all the set-up on a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
DEB_BUILD  ?= build-deb
WEB_BUILD  ?= build-web
ARM64_BUILD ?= build-arm64
JNI_BUILD  ?= build-jni
PORT       ?= 8080
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=
PREFIX     ?= /usr/local
PY         ?= /usr/bin/python3
PLAYTEST   ?= $(BUILD)/playtest
BALANCE    ?= $(BUILD)/balance

STAR_SEEDS ?= 20
FUZZ_SECONDS ?= 600
SOAK_ROUNDS ?= 4

.PHONY: all deps build play web serve-web bench-web test test-fast asan-build test-asan jni test-arm64 fuzz soak assets \
  bench playtest balance star-thresholds format install package deb deb-check screenshots clean

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# Plays in a window; without a display it says so and runs a short headless demo.
play: build
	./$(BUILD)/plumtarn $(ARGS)

# The game in the browser, in $(WEB_BUILD)/: the desktop build packs the resources, the wasm libraries come from
# Debian's source packages (built once, cached outside the checkout), then emscripten builds the game.
web: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target pack_resources_zip
	sh tests/web/build_web.sh $(CURDIR) $(WEB_BUILD) $(CURDIR)/$(BUILD)/Resources.zip $(JOBS)

# The web build in headless Chromium: bytes of a first load, load to the title, time per frame.
bench-web: web
	$(PY) bench/web/bench_web.py $(WEB_BUILD)

# Serves $(WEB_BUILD) on 127.0.0.1:$(PORT) and prints the address.
serve-web:
	$(PY) tools/serve_web.py $(WEB_BUILD) --port $(PORT)

# Every test: the normal build, then the same tests built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets run briefly (the JVM tests excepted: the JVM does not run
# under the sanitizer).
test: test-fast test-asan

# The test builds treat warnings as errors, and a ctest check keeps every source as clang-format leaves it.
test-fast: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMTARN_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

asan-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPLUMTARN_SANITIZE=ON \
	  -DPLUMTARN_FUZZ=ON -DPLUMTARN_BENCH=OFF -DPLUMTARN_WERROR=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)

test-asan: asan-build
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -LE 'jvm|web'

# The Java host's native library alone, a phone's: nothing of a desktop is looked for or linked; its tests under
# a JVM, and what ldd lists of it.
jni: deps
	cmake -S . -B $(JNI_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMTARN_HOST=java -DPLUMTARN_WERROR=ON
	cmake --build $(JNI_BUILD) -j$(JOBS)
	ctest --test-dir $(JNI_BUILD) --output-on-failure -j$(JOBS)

# arm64, a phone's processor: the game, its tests and the Java host's library cross-built with Debian's toolchain
# and arm64 libraries, Box2D among them built from its source package without fused multiply-adds
# (scripts/build-arm64-box2d.sh), and run under qemu-user; levels played there by the bot must report what they
# report here. The install script adds the arm64 architecture to dpkg for this target only (and never removes a
# package of the machine's own for it). Not run are the tests of this machine's own things (the source checks, a
# real window, the browser, installing and packaging, the lab) and those that start programs of the build
# themselves, which the machine cannot start without the emulator in front (no binfmt handler is registered): the
# animation preview and packer runs, the second copy of the game, and the link opener (a failed start does not
# come back through the emulator); and the save killed at random moments, whose window of 25 ms is too short for
# an emulated save.
ARM64_SKIP_LABELS = house|package|window|desktop|lab|jvm|web
ARM64_SKIP_TESTS = PreviewToolTest|BMLabel.ReadsTheFontFromThePasswordProtectedArchive|Mixer.ReadsSoundsFromThePasswordProtectedArchive|TwoCopies|BrowserTest.TheOpenerGetsTheAddressAsItsOneArgument|ProgressTest.KilledDuringSaveLeavesWholeProgress
test-arm64: build
	@sh scripts/install-deps.sh arm64
	box2d=$$(sh scripts/build-arm64-box2d.sh) && \
	  cmake -S . -B $(ARM64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPLUMTARN_WERROR=ON -DPLUMTARN_BENCH=OFF -Dbox2d_DIR=$$box2d/lib/cmake/box2d \
	  -DPLUMTARN_REFERENCE_GAME=$(CURDIR)/$(BUILD)/plumtarn
	cmake --build $(ARM64_BUILD) -j$(JOBS)
	ctest --test-dir $(ARM64_BUILD) --output-on-failure -j$(JOBS) -LE '$(ARM64_SKIP_LABELS)' -E '$(ARM64_SKIP_TESTS)'

# Every fuzz target of the sanitizer build for FUZZ_SECONDS each (the test run gives them a few seconds).
fuzz: asan-build
	ASAN_OPTIONS=detect_leaks=1 PLUMTARN_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -L fuzz

# The sanitizer build's soak, SOAK_ROUNDS times as long: every level played to its end several times with other
# seeds, and a longer walk through the menus.
soak: asan-build
	ASAN_OPTIONS=detect_leaks=1 PLUMTARN_SOAK_ROUNDS=$(SOAK_ROUNDS) \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) -L soak --timeout 7200

# Regenerates the committed content under resources/ from the generators in tools/.
assets: deps
	sh tools/gen_all.sh

# Installs the game under PREFIX as Debian's games policy has it: games/plumtarn, share/games/plumtarn/Resources.zip,
# the manual page, the menu entry, the AppStream metadata and the icons.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages plumtarn and plumtarn-dbgsym from debian/ (Debian's build and hardening flags, no tests or
# benchmarks), built by dpkg-buildpackage in a copy of the checkout under $(DEB_BUILD)/, where they land. Installs
# only what the package build needs.
deb:
	@sh scripts/install-deps.sh deb
	sh tools/build_deb.sh $(DEB_BUILD) $(JOBS)

# The same packages: the Debian package is the one package the game has.
package: deb

# Installs the built package in a fresh Debian 12 root (debootstrap under /tmp, as root), plays it there and purges
# it; `make test` runs the same check on the packages its own run builds.
deb-check: deb
	sh tests/package/debootstrap_check.sh $(DEB_BUILD)

# Regenerates the pictures under docs/ from the headless scripts in docs/scripts/.
screenshots: build
	/usr/bin/python3 tools/screenshots.py $(BUILD)/plumtarn

# The play-testing lab: the bots play every level with several seeds in parallel; a CSV, a summary and charts
# go to $(PLAYTEST). ARGS passes options, e.g. make playtest ARGS="--seeds 20 --resources my_levels".
playtest: build
	$(PY) tools/playtest.py --exe $(BUILD)/plumtarn --out $(PLAYTEST) -j$(JOBS) $(ARGS)

# After a re-balance of the levels: the lab plays every level with STAR_SEEDS seeds, and the scores of its wins
# become the star thresholds (tools/score_spread.csv, then level.csv's two_stars and three_stars, through
# tools/gen_levels.py --spread); the build then packs them. It plays tuning seeds: the reporting ones stay unread.
star-thresholds: build
	$(PY) tools/playtest.py --exe $(BUILD)/plumtarn --out $(PLAYTEST) -j$(JOBS) --seeds $(STAR_SEEDS) --seed-set tuning \
	  --no-charts $(ARGS)
	$(PY) tools/gen_levels.py --spread $(PLAYTEST)/playtest.csv
	cmake --build $(BUILD) -j$(JOBS)

# The balancer: fits every level to the target curve (tools/levels/targets.csv) with the lab in the loop, on
# tuning seeds; the proposal, a before/after report and its chart go to $(BALANCE). ARGS="--apply" also writes
# it to tools/levels/overrides.json and resources/Data.
balance: build
	$(PY) tools/balance.py --exe $(BUILD)/plumtarn --out $(BALANCE) -j$(JOBS) $(ARGS)

bench: build
	@for b in $$(find $(BUILD)/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do \
	  echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Formats every C++ source the way .clang-format says.
format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(ARM64_BUILD) $(JNI_BUILD)
