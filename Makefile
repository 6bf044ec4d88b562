# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: play test setup configure build check bench format fuzz soak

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
