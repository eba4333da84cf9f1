# Everything a newcomer needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build configure test demo demo-stop bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300

# The demo builds only the programs it runs, not the tests.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@scripts/demo.sh $(BUILD)

demo-stop:
	@scripts/demo.sh $(BUILD) stop

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; VN_BIN=$(BUILD)/bin "$$b"; done

clean:
	rm -rf $(BUILD)
