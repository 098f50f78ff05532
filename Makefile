# Entry points for people and CI. CMake + Ninja do the real work; every target installs and
# builds what it needs first, so each command works on a fresh Debian 12 machine.

BUILD_DIR := build
TSAN_DIR := build-tsan
ASAN_DIR := build-asan
FUZZ_DIR := build-fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 20
# How long `make soak` floods.
SOAK_SECONDS ?= 30
JOBS ?= 2
NETNS_RUN := tools/netns-run
# WERROR=1 (set by CI) turns compiler warnings into errors, WERROR=0 back off; without WERROR a build
# directory keeps what it was configured with, so `make soak` after `make test WERROR=1` does not
# rebuild everything with other flags.
CMAKE_CONFIGURE := cmake -G Ninja -S . $(if $(WERROR),-DKYT_WERROR=$(if $(filter 1 ON on yes,$(WERROR)),ON,OFF))

# Everything the build, the tests, the benchmarks and the screenshots need. Installed in one
# apt-get call: librtmidi-dev has to arrive together with libjack-jackd2-dev and jackd2 (the MIDI
# tests run a JACK server with its dummy driver).
DEBIAN_PACKAGES := \
	g++ make cmake ninja-build pkgconf ccache lld dpkg-dev \
	qt6-base-dev libusb-1.0-0-dev libasound2-dev librtmidi-dev libjack-jackd2-dev jackd2 libsimpleini-dev \
	libgtest-dev libgmock-dev libbenchmark-dev libola-dev \
	python3 iproute2 util-linux xvfb x11-apps xdotool imagemagick fonts-liberation2
# The fuzz targets need clang and its runtime with libFuzzer.
FUZZ_PACKAGES := clang libclang-rt-dev

# A hung test fails after this many seconds instead of holding up the run.
TEST_TIMEOUT := 300

# $(call run_ctest,BUILD_DIR,EXTRA_CTEST_ARGS): runs the CTest suite inside a private network
# namespace, then names the ten slowest tests. Where no namespace can be made, the socket tests
# (label `net`) are left out, loudly; they never run on the host's network.
define run_ctest
	@junit="$(CURDIR)/$(1)/Testing/results.xml"; \
	ctest="ctest --test-dir $(1) --output-on-failure -j$(JOBS) --timeout $(TEST_TIMEOUT) --output-junit $$junit $(2)"; \
	if $(NETNS_RUN) true; then \
	  $(NETNS_RUN) $$ctest; \
	else \
	  echo "*** No private network namespace can be made on this machine:"; \
	  echo "*** the socket tests (label 'net') are SKIPPED; running all other tests."; \
	  $$ctest -LE net; \
	fi; \
	status=$$?; tools/slowest-tests $$junit 10 || true; exit $$status
endef

# $(call install_packages,PACKAGES): installs the whole list in one apt-get call when any of it
# is missing.
define install_packages
	@missing=; \
	for package in $(1); do \
	  [ "$$(dpkg-query -W -f='$${db:Status-Status}' $$package 2>/dev/null)" = installed ] || \
	    missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  sudo=; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	  $$sudo apt-get update -qq && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive \
	    apt-get install -y -qq --no-install-recommends $(1); \
	fi
endef

.PHONY: deps fuzz-deps build bench-build test bench run demo screenshot tsan asan fuzz fuzz-build soak install package clean

deps:
	$(call install_packages,$(DEBIAN_PACKAGES))

fuzz-deps: deps
	$(call install_packages,$(FUZZ_PACKAGES))

# The programs and the tests. The benchmarks and the flood soak's window are left out, since no test
# runs them: `make bench-build` adds them (CI builds them too, so they keep compiling).
build: deps
	@$(CMAKE_CONFIGURE) -B $(BUILD_DIR) -DKYT_BUILD_BENCH=OFF > /dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

bench-build: deps
	@$(CMAKE_CONFIGURE) -B $(BUILD_DIR) -DKYT_BUILD_BENCH=ON > /dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	$(call run_ctest,$(BUILD_DIR),--no-tests=error)

bench: bench-build
	@benchmarks=$$(ls $(BUILD_DIR)/bin/bench_* 2>/dev/null); \
	if [ -z "$$benchmarks" ]; then echo "No benchmarks are built yet."; exit 1; fi; \
	for benchmark in $$benchmarks; do \
	  echo "== $$benchmark"; $(NETNS_RUN) $$benchmark || exit $$?; \
	done

# Opens the window on this machine's real network; ARGS passes options, e.g.
# ARGS="--interface 192.168.1.10" to choose the network card the nodes are on.
run: build
	$(BUILD_DIR)/bin/kyt2-setip $(ARGS)

# Opens the window on your display, inside a private network namespace, with simulated nodes of
# each model: nothing leaves this machine.
demo: build
	$(NETNS_RUN) tools/demo-session $(BUILD_DIR)/bin

# Draws the window with live simulated nodes on a virtual X server, in a private network
# namespace, into docs/screenshot.png.
screenshot: build
	$(NETNS_RUN) tools/demo-session $(BUILD_DIR)/bin --screenshot docs/screenshot.png

# Checks every test that starts a thread (CTest label `threads`). Debian's Qt is not built with
# ThreadSanitizer, so what happens inside Qt's own code is not checked (tools/tsan.supp); the
# hand-offs of ours, on both sides, are.
# The process tests start their peer program while worker threads run; the forked child only
# executes the program, so fork is allowed to go on (die_after_fork=0).
tsan: export TSAN_OPTIONS := halt_on_error=1 die_after_fork=0 suppressions=$(CURDIR)/tools/tsan.supp
tsan: deps
	@$(CMAKE_CONFIGURE) -B $(TSAN_DIR) -DKYT_TSAN=ON -DKYT_BUILD_BENCH=OFF > /dev/null
	cmake --build $(TSAN_DIR) -j$(JOBS) --target notify_tests platform_tests midi_tests dashard_tests usb_dmx_tests console_tests consolesim_net_tests
	$(call run_ctest,$(TSAN_DIR),-L threads)

# The whole suite with AddressSanitizer and UndefinedBehaviorSanitizer. fontconfig, which every
# window test loads, keeps a cache it never frees: tools/lsan.supp names that one leak.
asan: export ASAN_OPTIONS := detect_stack_use_after_return=1
asan: export LSAN_OPTIONS := suppressions=$(CURDIR)/tools/lsan.supp print_suppressions=0
asan: export UBSAN_OPTIONS := print_stacktrace=1
asan: deps
	@$(CMAKE_CONFIGURE) -B $(ASAN_DIR) -DKYT_ASAN=ON -DKYT_BUILD_BENCH=OFF > /dev/null
	cmake --build $(ASAN_DIR) -j$(JOBS)
	$(call run_ctest,$(ASAN_DIR),--no-tests=error)

# Builds the libFuzzer targets with clang (ASan and UBSan) in build-fuzz/, only they and the
# libraries they test.
fuzz-build: fuzz-deps
	@$(CMAKE_CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DKYT_FUZZ=ON -DKYT_BUILD_TESTS=OFF \
	  -DKYT_BUILD_BENCH=OFF > /dev/null
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target kyt_fuzzers

# Runs each fuzz target for FUZZ_SECONDS from its seed corpus (tests/fuzz/corpus/); fails on the
# first crash, leak or failed check, leaving the input in build-fuzz/artifacts/.
fuzz: fuzz-build
	tools/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# Floods the window and kytctl, beside kytsim's nodes, with garbage and spoofed replies for
# SOAK_SECONDS in the private network namespace, and fails when a goal is missed.
soak: bench-build
	$(NETNS_RUN) tools/flood-soak $(BUILD_DIR)/bin $(SOAK_SECONDS)

# Installs the programs, the desktop entry, the icon and the manual pages under PREFIX (default
# /usr/local); DESTDIR stages the installation in a folder instead.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Makes the Debian package in build/package/ (install it with apt install ./build/package/*.deb).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(ASAN_DIR) $(FUZZ_DIR)
