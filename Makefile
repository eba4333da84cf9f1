# Everything a newcomer needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build configure test demo demo-stop bench clean install deb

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

# The binaries, manual pages and velnad@.service under $(PREFIX); DESTDIR stages them elsewhere.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package in $(BUILD)/package/.
deb: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cpack --config $(BUILD)/CPackConfig.cmake -G DEB -B $(BUILD)/package

clean:
	rm -rf $(BUILD)
