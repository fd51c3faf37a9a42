# One-command entry points; see README.md.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps configure build test run bench package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

HOME_DIR ?= $(CURDIR)/home

run: build
	@$(BUILD)/src/app/korvane --home $(HOME_DIR)

bench: build
	@scripts/run-bench

# The Debian package korvane_VERSION_ARCH.deb in $(BUILD): only the two
# programs and what they install are built.
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target korvane korvane-admin korvane_package_files
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
