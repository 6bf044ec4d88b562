# The two commands of the README: `make play` and `make test`.
# JOBS=2 limits the build and the test run to two jobs; T=regex runs only the tests it matches.
BUILD ?= build
JOBS ?= $(shell nproc)
T ?=
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: play test setup configure build check world bench bench-draw format assets sanitize fuzz soak \
	web serve-web test-web

# Options for the game, such as ARGS="--scene Level1".
ARGS ?=

play: build
	./$(BUILD)/touchdown $(ARGS)

test: build
	cd $(BUILD) && $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") \
		ctest --output-on-failure -j $(JOBS) --timeout 300 $(if $(T),-R '$(T)')
	@if [ -z "$(T)" ] && command -v chromium >/dev/null 2>&1; then $(MAKE) --no-print-directory test-web; \
	else echo "test: no chromium (or T= given): the web build's browser test is skipped"; fi

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

check: build
	./$(BUILD)/touchdown --check

# Regenerates the scenes and prefabs from tools/world/ and checks them (no sound tools needed).
world: build
	python3 tools/world/make_world.py
	python3 tools/world/check_world.py
	./$(BUILD)/touchdown --check

# The drawing benchmarks need a display (xvfb when there is none); the headless ones do not.
bench: build
	$(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") ./$(BUILD)/touchdown_bench

# The drawing's frame times in the real window under Xvfb: every menu panel and mission at
# 1280x720 and 2400x1080, with 2 and 8 rasteriser threads; BENCH_ARGS="--only Level6" and such.
BENCH_ARGS ?=
bench-draw: build
	python3 tools/bench/bench_draw.py --build $(BUILD) $(BENCH_ARGS)

format:
	bash scripts/setup scripts/packages-format.txt
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# Regenerates every generated asset (sounds, textures, fonts, the world); commit what changes.
assets:
	bash scripts/setup scripts/packages-assets.txt
	bash tools/make_assets.sh

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder
# (with g++, the default). Leaks inside the GL driver and D-Bus are suppressed by
# tools/sanitize/lsan.supp. The tests run with Mesa's driver preloaded: SDL unloads it at exit,
# and LeakSanitizer could then no longer name it in a leak's stack.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
SANITIZE_PRELOAD = $(shell $(CXX) -print-file-name=libasan.so) \
	$(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so))

sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTD_SANITIZE=ON
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") \
		env $(SANITIZE_ENV) LD_PRELOAD="$(strip $(SANITIZE_PRELOAD))" \
		ctest --output-on-failure -j $(JOBS) --timeout 600

# Fuzzes every loader for SECONDS each with clang and libFuzzer (in build-fuzz, see fuzz/run.sh);
# FUZZ_TARGETS="scene clip" picks some.
SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: setup
	JOBS=$(JOBS) bash fuzz/run.sh $(SECONDS) $(FUZZ_TARGETS)

# The monkey soak: random input from SEED for FRAMES frames through every scene of the list.
SEED ?= 1
FRAMES ?= 1000000
soak: build
	./$(BUILD)/touchdown --headless --monkey $(SEED) --frames $(FRAMES)

# Installs the program, its assets (share/touchdown), the desktop entry, the icons and the
# AppStream metainfo under PREFIX, staged under DESTDIR when it is set (for packaging).
PREFIX ?= /usr/local
DESTDIR ?=
.PHONY: install
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The web build (emscripten, WebGL2) in $(WEB_BUILD): index.html, touchdown.js, .wasm and .data.
# SDL2, Bullet and SQLite are built once from Debian's sources into $(WEB_DEPS) and reused.
WEB_BUILD ?= build-web
WEB_DEPS ?= $(WEB_BUILD)/deps
WEB_PORT ?= 8080
WEB_ENV = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs EM_CACHE=$(abspath $(WEB_DEPS))/em-cache

web:
	bash scripts/setup scripts/packages-web.txt
	$(WEB_ENV) bash web/build-deps.sh $(WEB_DEPS) $(JOBS)
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DTD_WEB_DEPS=$(abspath $(WEB_DEPS))/prefix >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the web build on 127.0.0.1:$(WEB_PORT) only.
serve-web: web
	python3 web/serve.py $(WEB_BUILD) $(WEB_PORT)

# The page in headless Chromium, by touch: the road to Level1 at 1280x720 and at a phone's
# 915x412, the autopilot through Level1, the profile after a reload; figures in web-figures.json.
test-web: web
	/usr/bin/python3 tests/web/browser_test.py $(WEB_BUILD) --figures $(WEB_BUILD)/web-figures.json
