# Thin wrapper around CMake: every rule of the build lives in CMakeLists.txt.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
DIR ?= $(HOME)/Vokarel
FUZZ_SECONDS ?= 600

SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

.PHONY: all deps build test run install package package-check fuzz bench sanitize screenshots e2e format format-check clean

all: build

deps:
	@scripts/install-deps.sh

# Configured once; later builds re-run CMake themselves when a CMake file
# changed, and a build with nothing to do prints nothing.
build: deps
	@test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOKAREL_WERROR=ON
	@cmake --build $(BUILD) -j $(JOBS) | { grep -v '^ninja: no work to do\.$$' || true; }

test: build format-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/vokarel-start "$(DIR)"

SOURCES = $(shell find src tests bench fuzz -name '*.cpp' -o -name '*.h')

# The layout that .clang-format gives, checked without changing a file.
format-check: deps
	@clang-format --dry-run --Werror $(SOURCES)

format: deps
	clang-format -i $(SOURCES)

install: build
	cmake --install $(BUILD)

# A Debian package (under /usr) from a build without tests; -O2 as Debian
# builds (GCC 12 gives false -Wrestrict warnings at -O3), stripped by CPack.
package:
	@scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOKAREL_WERROR=ON -DVOKAREL_TESTS=OFF
	cmake --build $(PACKAGE_BUILD) --target package -j $(JOBS)

# The package's file list, and its tool run from an unpacked copy.
package-check: package
	scripts/package-check.sh $(PACKAGE_BUILD)

bench: build
	cmake --build $(BUILD) --target bench

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVOKAREL_WERROR=ON -DVOKAREL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Only the runs of the real program on a private X desktop, driven by keys and
# read through AT-SPI; the screenshots they took are listed at the end.
e2e: build
	cd $(BUILD) && ctest -L e2e --output-on-failure; status=$$?; \
	  echo "Screenshots:"; find "$$PWD/tests/e2e" -name '*.png' | sort; exit $$status

# Pictures of every window, written to $(BUILD)/screenshots.
screenshots: build
	cmake --build $(BUILD) --target run_screenshots

fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DVOKAREL_FUZZ=ON -DVOKAREL_GUI=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(PACKAGE_BUILD)
