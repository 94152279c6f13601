BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test demo bench configure clean sanitize mutants

deps:
	bash scripts/install-deps.sh

configure:
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Runs the counter example (its testbench instantiates the counter), building only `vexa`, and
# records its signals into a VCD file.
demo: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vexa
	$(BUILD_DIR)/bin/vexa --vcd $(BUILD_DIR)/counter.vcd -f examples/counter/files.f
	@echo "the signals of the run are in $(BUILD_DIR)/counter.vcd"

# The JIT's long differential campaign: mutants of the end-to-end designs run interpreted and
# compiled at once (MUTANTS and MUTANT_SEED choose the run; differences are kept in build/mutants).
MUTANTS ?= 5000
MUTANT_SEED ?= 7
mutants: build
	$(BUILD_DIR)/bin/vexa_jit_mutants --vexa $(BUILD_DIR)/bin/vexa --cases tests/e2e/cases \
	  --count $(MUTANTS) --seed $(MUTANT_SEED) --jobs $(JOBS) --keep $(BUILD_DIR)/mutants

bench: build
	@for b in $(BUILD_DIR)/bench/vexa_bench_*; do echo "== $$b"; $$b; done

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder
# (without ccache, so that no object built without the sanitizers is reused).
ASAN_DIR ?= build-asan
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

sanitize: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DVEXA_USE_CCACHE=OFF -DVEXA_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	# intercept_tls_get_addr=0: at exit the leak checker read a garbage range for the dynamic TLS
	# of the dlopen'd LLVM back end and crashed in its tracer; static TLS is still scanned.
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
