# The two commands a newcomer runs:
#   make sample   builds the tools and runs them on examples/sample.bas
#   make check    installs what is missing, builds a normal and a sanitizer
#                 configuration, and runs every test in both
BUILD    ?= build
SANITIZE ?= build-sanitize
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
OUT      ?= out

.PHONY: all deps sample check check-normal check-sanitize clean

all: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

sample: all
	@scripts/run-sample.sh $(BUILD) $(OUT)

check: deps check-normal check-sanitize

check-normal:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

check-sanitize:
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD) $(SANITIZE) $(OUT)
