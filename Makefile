# One-command entry points; see README.md.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps configure build test run bench clean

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

clean:
	rm -rf $(BUILD)
