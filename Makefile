# The two commands that matter: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local

.PHONY: deps configure build run test test-sanitize bench install package clean

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/quenvoipodclarvix

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every test, the windows and the desktop program included, under AddressSanitizer and UBSan; any report fails.
test-sanitize: deps
	@if [ ! -f $(SANITIZE_BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(SANITIZE_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLARVIX_SANITIZE=ON; \
	fi
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The program, its catalogue, desktop entry, icon, manual and manual pages under $(PREFIX).
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, $(BUILD)/quenvoipodclarvix_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The kernel benchmarks; bench_player needs a file and a display (bench/player-sync runs it).
bench: build
	@for b in $(BUILD)/bin/bench_*; do [ "$${b##*/}" = bench_player ] || { [ -x "$$b" ] && "$$b"; }; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
