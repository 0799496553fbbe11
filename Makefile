# Thin wrapper over the CMake presets. `run` and `test` first install the
# Debian packages they need when some are missing (scripts/install-deps).
.PHONY: run programs build test bench fuzz lint format format-check install clean deps

# Recipes run in bash with pipefail, so that a filtered command keeps its status.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# Every C++ source and header of the project, found anew on each call; and
# every script, the page's and its browser tests', which clang-format lays out
# too.
SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
SCRIPTS = $(shell find src tests -name node_modules -prune -o -name '*.js' -print | LC_ALL=C sort)
PREFIX ?= /usr/local

# Builds the program alone (no tests, no benchmark) and starts it. The build
# writes to build/run.log, which is shown only when a step fails.
run:
	@scripts/install-deps run
	@mkdir -p build
	@cmake --preset run >build/run.log 2>&1 || { cat build/run.log; exit 1; }
	@cmake --build --preset run >>build/run.log 2>&1 || { cat build/run.log; exit 1; }
	@./build/run/scheduler

# Builds the programs, optimised, into build/release, quietly like `run`, and
# says how to put them on the PATH.
programs:
	@scripts/install-deps programs
	@mkdir -p build
	@cmake --preset release >build/release.log 2>&1 || { cat build/release.log; exit 1; }
	@cmake --build --preset release >>build/release.log 2>&1 || { cat build/release.log; exit 1; }
	@echo 'Built build/release/scheduler, scheduler-report and scheduler-class. To run them by name:'
	@echo '  export PATH="$$PWD/build/release:$$PATH"'

# Seconds `make fuzz` runs each fuzz target for: the trace reader's, the
# workload reader's, the answers reader's, then the class list's.
FUZZ_SECONDS ?= 60
# The longest input each target is given, in bytes, past every line limit of
# its reader (libFuzzer would keep to 4,096 otherwise): a trace line may hold
# 64 KiB (more on a long ready queue), with room for a listing before it; a
# workload line 4,096 characters, three times over; an answers line 1,024
# bytes, and 1,000 blank lines.
FUZZ_TRACE_MAX_LEN ?= 131072
FUZZ_WORKLOAD_MAX_LEN ?= 12288
FUZZ_ANSWERS_MAX_LEN ?= 16384
# A class list: lines of at most 200 bytes, some 40 of them.
FUZZ_CLASS_LIST_MAX_LEN ?= 8192
# What every run shares; a crash, leak, timeout or lack of memory leaves its
# input in build/fuzz/artifacts/.
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/

deps:
	@scripts/install-deps all

build: deps
	cmake --preset dev
	cmake --build --preset dev

# Configure, build and test the dev build, then its sanitized twins (built in
# the same folder, sharing what is not instrumented).
test: deps
	cmake --workflow --preset dev
	cmake --workflow --preset sanitize

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench_programs
	./build/bench/bench_scheduler

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/corpus build/fuzz/workload_corpus build/fuzz/answers_corpus \
	  build/fuzz/class_list_corpus build/fuzz/artifacts
	./build/fuzz/trace_reader_fuzz $(FUZZ_FLAGS) -max_len=$(FUZZ_TRACE_MAX_LEN) \
	  build/fuzz/corpus tests/fuzz/corpus
	./build/fuzz/workload_reader_fuzz $(FUZZ_FLAGS) -max_len=$(FUZZ_WORKLOAD_MAX_LEN) \
	  build/fuzz/workload_corpus tests/fuzz/workload_corpus
	./build/fuzz/answers_reader_fuzz $(FUZZ_FLAGS) -max_len=$(FUZZ_ANSWERS_MAX_LEN) \
	  build/fuzz/answers_corpus tests/fuzz/answers_corpus
	./build/fuzz/class_list_fuzz $(FUZZ_FLAGS) -max_len=$(FUZZ_CLASS_LIST_MAX_LEN) \
	  build/fuzz/class_list_corpus tests/fuzz/class_list_corpus

# clang-tidy (checks in .clang-tidy) and cppcheck over every source, with the
# compile commands of the dev build (without its unity units). Headers are checked as their own files too.
# cppcheck findings left out: a header checked alone cannot see the files that
# use its struct's members; and "use an algorithm" is taste, not a fault.
CPPCHECK_SUPPRESS = --suppress='unusedStructMember:*.h' --suppress=useStlAlgorithm

# clang-tidy's counts of suppressed warnings are left out: only findings show.
lint: deps
	cmake --preset lint >/dev/null
	printf '%s\n' $(SOURCES) | xargs -P 2 -n 4 clang-tidy -p build/lint --quiet \
	  --extra-arg=-Wno-unknown-warning-option 2>&1 \
	  | { grep -v -e '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$$' -e '^Suppressed [0-9]* warnings' \
	      -e '^Use -header-filter' || true; }
	cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ --library=googletest \
	  --enable=warning,style,performance,portability --inline-suppr \
	  --suppress=missingIncludeSystem $(CPPCHECK_SUPPRESS) -I src/trace -I src/scheduler -I src/report/reading -I src/report/figures -I src/report/rendering -I src/report/exercises -I src/report/page -I src/report/cli -I src/class -I src/text -I src/options -I tests -j 2 $(SOURCES)

format:
	clang-format -i $(SOURCES) $(SCRIPTS)

format-check:
	clang-format --dry-run -Werror $(SOURCES) $(SCRIPTS)

install: deps
	cmake --preset release >/dev/null
	cmake --build --preset release
	cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build
