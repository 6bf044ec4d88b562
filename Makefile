# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: play test setup configure build check bench format assets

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

# The drawing benchmarks need a display (xvfb when there is none); the headless ones do not.
bench: build
	$(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24") ./$(BUILD)/touchdown_bench

format:
	bash scripts/setup scripts/packages-format.txt
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# Regenerates every generated asset (sounds, textures, fonts, the world); commit what changes.
assets:
	bash scripts/setup scripts/packages-assets.txt
	bash tools/make_assets.sh
