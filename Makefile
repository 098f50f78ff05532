# Entry points for people and CI. CMake + Ninja do the real work; every target installs and
# builds what it needs first, so each command works on a fresh Debian 12 machine.

BUILD_DIR := build
TSAN_DIR := build-tsan
JOBS ?= 2
NETNS_RUN := tools/netns-run
# WERROR=1 (set by CI) turns compiler warnings into errors.
CMAKE_CONFIGURE := cmake -G Ninja -S . -DKYT_WERROR=$(if $(WERROR),ON,OFF)

# Everything the build, the tests, the benchmarks and the screenshots need. Installed in one
# apt-get call: librtmidi-dev has to arrive together with libjack-jackd2-dev.
DEBIAN_PACKAGES := \
	g++ make cmake ninja-build pkgconf ccache \
	qt6-base-dev libusb-1.0-0-dev libasound2-dev librtmidi-dev libjack-jackd2-dev libsimpleini-dev \
	libgtest-dev libgmock-dev libbenchmark-dev \
	python3 iproute2 util-linux xvfb x11-apps xdotool imagemagick fonts-liberation2

# A hung test fails after this many seconds instead of holding up the run.
TEST_TIMEOUT := 300

# $(call run_ctest,BUILD_DIR,EXTRA_CTEST_ARGS): runs the CTest suite inside a private network
# namespace. Where no namespace can be made, the socket tests (label `net`) are left out, loudly;
# they never run on the host's network.
define run_ctest
	@ctest="ctest --test-dir $(1) --output-on-failure -j$(JOBS) --timeout $(TEST_TIMEOUT) $(2)"; \
	if $(NETNS_RUN) true; then \
	  $(NETNS_RUN) $$ctest; \
	else \
	  echo "*** No private network namespace can be made on this machine:"; \
	  echo "*** the socket tests (label 'net') are SKIPPED; running all other tests."; \
	  $$ctest -LE net; \
	fi
endef

.PHONY: deps build test bench run demo screenshot tsan clean

deps:
	@missing=; \
	for package in $(DEBIAN_PACKAGES); do \
	  [ "$$(dpkg-query -W -f='$${db:Status-Status}' $$package 2>/dev/null)" = installed ] || \
	    missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  sudo=; [ "$$(id -u)" = 0 ] || sudo=sudo; \
	  $$sudo apt-get update -qq && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive \
	    apt-get install -y -qq --no-install-recommends $(DEBIAN_PACKAGES); \
	fi

build: deps
	@$(CMAKE_CONFIGURE) -B $(BUILD_DIR) > /dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	$(call run_ctest,$(BUILD_DIR),--no-tests=error)

bench: build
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

# Checks the standard-library layers' threads. Debian's Qt is not built with ThreadSanitizer, so
# hand-offs through the Qt event loop would show up as false races: keep Qt out of these tests.
tsan: deps
	@$(CMAKE_CONFIGURE) -B $(TSAN_DIR) -DKYT_TSAN=ON -DKYT_BUILD_BENCH=OFF > /dev/null
	cmake --build $(TSAN_DIR) -j$(JOBS) --target notify_tests
	$(call run_ctest,$(TSAN_DIR),-L notify)

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR)
