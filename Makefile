# Everything a newcomer needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build configure test demo demo-stop bench sanitize fuzz clean install deb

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

# What the package holds, under $(PREFIX): the binaries, their manual pages, velnad's units, the
# account's sysusers.d file and the sample profile in /etc/velna; DESTDIR stages them elsewhere.
# Only those are built, never the tests.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target package_contents
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package in $(BUILD)/package/, built from what it holds only, on every core.
# MAINTAINER="Name <address>" sets its maintainer (else DEBFULLNAME and DEBEMAIL, else the default).
deb: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(MAINTAINER),"-DVN_PACKAGE_MAINTAINER=$(MAINTAINER)")
	cmake --build $(BUILD) -j $(JOBS) --target package_contents
	cpack --config $(BUILD)/CPackConfig.cmake -G DEB -B $(BUILD)/package

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, in its own folder.
SANITIZE_BUILD ?= build-asan
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVN_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure --timeout 600

# libFuzzer on every target for FUZZ_TIME seconds each (FUZZ=name for one); what crashes lands
# in the target's corpus folder, where its replay test keeps it.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ ?=
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
