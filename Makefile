BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test demo bench configure clean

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

# Analyses the counter example; it runs the design once simulation is built.
demo: build
	$(BUILD_DIR)/bin/vexa --analyze-only -f examples/counter/files.f
	@echo "examples/counter analyzed without a diagnostic"

bench: build
	@for b in $(BUILD_DIR)/bench/vexa_bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
