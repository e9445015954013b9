# The two commands a newcomer runs:
#   make sample   builds the tools and runs them on examples/sample.bas
#   make check    installs what is missing, builds a normal and a sanitizer
#                 configuration, and runs every test in both; then the
#                 tests again built with ThreadSanitizer (but the referee
#                 programs)
# and the others:
#   make          builds the programs (needs only a compiler and CMake)
#   make install  installs them under PREFIX (/usr/local), staged in DESTDIR
#   make package  makes a Debian package in build/
#   make deps     installs the Debian packages that the tests and the
#                 package need
#   make bench    times the tools against cat (BENCH_ARGS="--scale 0.1")
#   make fuzz     builds the libFuzzer targets of fuzz/ with clang++ in
#                 build-fuzz and runs each for FUZZ_SECONDS (600), side by
#                 side; make check runs them for FUZZ_CHECK_SECONDS (20)
#                 when clang++ is there
BUILD    ?= build
SANITIZE ?= build-sanitize
THREADS  ?= build-threads
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
OUT      ?= out
FUZZ     ?= build-fuzz
FUZZ_SECONDS       ?= 600
FUZZ_CHECK_SECONDS ?= 20
PREFIX   ?= /usr/local
DESTDIR  ?=

# What a build directory is first configured with: Ninja when it is there,
# and no tests, so that building the programs needs nothing else. Later runs
# keep what the directory was configured with (make check turns tests on).
first_configure = $(if $(wildcard $(1)/CMakeCache.txt),,\
  $(if $(shell command -v ninja 2>/dev/null),-G Ninja) $(2))

.PHONY: all deps sample install package check check-normal check-sanitize \
  check-threads check-fuzz fuzz fuzz-build clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(call first_configure,$(BUILD),-DBUILD_TESTING=OFF)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

sample: all
	@scripts/run-sample.sh $(BUILD) $(OUT)

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: all
	cmake --build $(BUILD) --target package

check: deps check-normal check-sanitize check-threads check-fuzz

check-normal:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=ON -DKV_WERROR=ON $(call first_configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

check-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DKV_WERROR=ON $(call first_configure,$(SANITIZE))
	cmake --build $(SANITIZE) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE) -j $(JOBS) --output-on-failure

# The threads of the passes, checked by ThreadSanitizer: every test but the
# referee programs (small ones, read in one batch), which the two builds
# above run, and the stop with ^Z: ThreadSanitizer holds a signal back
# while the program waits in a read, so the stop would never come.
check-threads:
	cmake -S . -B $(THREADS) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKV_THREAD_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DKV_WERROR=ON $(call first_configure,$(THREADS))
	cmake --build $(THREADS) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 \
	  ctest --test-dir $(THREADS) -j $(JOBS) -LE referee \
	  -E LeavesTheTerminalUsableWhileStopped --output-on-failure

# The fuzz targets need clang++ (libFuzzer); make check runs each briefly
# where it is installed.
check-fuzz:
	@if command -v clang++ >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_CHECK_SECONDS); \
	else \
	  echo "clang++ is missing: the fuzz targets are not run"; \
	fi

fuzz-build:
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DBUILD_TESTING=OFF -DKV_FUZZ=ON \
	  -DKV_WERROR=ON $(call first_configure,$(FUZZ))
	cmake --build $(FUZZ) -j $(JOBS) --target kv_fuzz_targets

fuzz: fuzz-build
	scripts/run-fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SANITIZE) $(THREADS) $(FUZZ) $(OUT)

.PHONY: bench
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release \
	  $(call first_configure,build-release,-DBUILD_TESTING=OFF)
	cmake --build build-release -j $(JOBS)
	scripts/benchmark.py build-release $(BENCH_ARGS)
