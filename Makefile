# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: play test setup configure build check bench format sanitize

# Options for the game, such as ARGS="--scene Level1".
ARGS ?=

play: build
	./$(BUILD)/touchdown $(ARGS)

test: build
	cd $(BUILD) && $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") \
		ctest --output-on-failure -j $(JOBS) --timeout 300

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

check: build
	./$(BUILD)/touchdown --check

bench: build
	./$(BUILD)/touchdown_bench

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
# Leaks inside the GL driver, D-Bus and ICU are suppressed by tools/sanitize/lsan.supp.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTD_SANITIZE=ON
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") \
		ctest --output-on-failure -j $(JOBS) --timeout 600
