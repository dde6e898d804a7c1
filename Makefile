# The two ways in: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
SAN_DIR   ?= build-san
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
RUN_ARGS  ?=

.PHONY: all bootstrap configure build run test test-san content bench clean format fuzz

all: build

bootstrap:
	@bash scripts/bootstrap.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt | bootstrap
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: bootstrap $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the game in a window; without a display it plays a headless demo.
run: build
	@bash scripts/run.sh $(BUILD_DIR) $(RUN_ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-san: bootstrap
	cmake -S . -B $(SAN_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTARSEL_SANITIZE=ON -DTARSEL_BUILD_BENCH=OFF
	cmake --build $(SAN_DIR) -j $(JOBS)
	cd $(SAN_DIR) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Regenerates every sprite, sound and the contact sheet.
content: bootstrap
	python3 tools/artgen/generate.py --out content --sheet docs/art.png

# Every fuzz target (tests/fuzz/) to 10 million executions, four at a time (needs clang).
FUZZ_RUNS ?= 10000000
fuzz: bootstrap
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_PARALLEL=$${FUZZ_PARALLEL:-4} bash scripts/fuzz.sh

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR)
