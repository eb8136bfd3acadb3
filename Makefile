# The README's two commands are `make run` and `make test`. Both install what
# is missing first, then build incrementally in build/.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where `make install` puts the game; DESTDIR, as usual, stages it elsewhere.
PREFIX ?= /usr/local

.PHONY: all deps configure build run test test-desktops test-sanitize test-web bench package dist \
	install uninstall clean web web-run

all: build

deps:
	@scripts/install-deps base

# The project's own builds fail on a warning (a gate); a build configured by
# hand, as a packager's, does not.
WERROR := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(WERROR)

# In a git checkout (or worktree), the project's commit-msg hook (.githooks)
# keeps each subject to one line of 72 characters; a hooks path already set,
# the developer's own, is left alone.
configure: deps $(BUILD)/build.ninja
	@grep -q '^CMAKE_COMPILE_WARNING_AS_ERROR:[A-Z]*=ON' $(BUILD)/CMakeCache.txt || \
		cmake -S . -B $(BUILD) $(WERROR) >/dev/null
	@if [ -e .git ] && ! git config core.hooksPath >/dev/null; then \
		git config core.hooksPath .githooks; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game alone: the tests and tools are built by `make test`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tamborel
	$(BUILD)/tamborel

# The .deb is built first, so that its checks (lintian among them) run too;
# the build fails on a warning, and the tests include the format and
# clang-tidy gates.
test: build package
	@scripts/install-deps check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE desktop

# The game on real desktops brought up headless (kwin, openbox, GNOME's shell,
# sway, weston): a few minutes, so apart from make test; one desktop at a time.
# They are registered for this run only, so that a plain ctest in the build
# folder leaves them out as make test does.
test-desktops: build
	@scripts/install-deps desktop
	cmake -S . -B $(BUILD) -DTAMBOREL_DESKTOP_TESTS=ON >/dev/null
	@status=0; (cd $(BUILD) && ctest --output-on-failure -L desktop) || status=$$?; \
		cmake -S . -B $(BUILD) -DTAMBOREL_DESKTOP_TESTS=OFF >/dev/null; exit $$status

# The core, board and splash with their tests under ASan and UBSan.
test-sanitize: deps
	scripts/test-sanitize

# The game in the browser: $(WEB)/ holds the page (index.html and sw.js, and
# under v/HASH/ its scripts, the module tamborel.js and tamborel.wasm, the
# pictures and the cut faces, with brotli and gzip copies), built by
# emscripten in $(WEB)-cmake. Debian's emscripten finds its optimiser's acorn
# through NODE_PATH when the node on PATH is not Debian's own.
WEB ?= $(BUILD)/web
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web:
	@scripts/install-deps web
	@if [ ! -f $(WEB)-cmake/build.ninja ]; then \
	  emcmake cmake -S . -B $(WEB)-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) \
	    -DTAMBOREL_WEB_OUT=$(abspath $(WEB)); fi
	cmake --build $(WEB)-cmake -j $(JOBS)

# The page on 127.0.0.1, at the address it prints; Ctrl+C stops it.
web-run: web
	scripts/serve-web $(WEB)

# The browser's layer: the replay tool on node against the native one, the
# walk in headless chromium and firefox-esr (playwright-core and
# puppeteer-core from tests/web/package.json), and the page as a host serves it.
# Registered for this run only, as the desktops' are.
test-web: build web
	cd tests/web && npm ci --no-audit --no-fund
	cmake -S . -B $(BUILD) -DTAMBOREL_WEB_TESTS=ON >/dev/null
	@status=0; (cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L web) || status=$$?; \
		cmake -S . -B $(BUILD) -DTAMBOREL_WEB_TESTS=OFF >/dev/null; exit $$status

# Benchmarks: the rules, the view, and the real program beside a bare widget.
bench: build web
	@scripts/install-deps bench
	cd tests/web && npm ci --no-audit --no-fund
	bench/run $(BUILD)

# The .deb of the game, $(BUILD)/tamborel_VERSION_ARCH.deb: the game alone,
# built in $(BUILD)/deb as Debian builds its packages.
package: deps
	@scripts/install-deps package
	scripts/build-deb $(BUILD) $(JOBS)

# The source release, tamborel-VERSION.tar.xz here, from the commit checked out.
dist:
	scripts/dist .

# The game, stripped, with its desktop entry, icons, metainfo, manual page and
# copyright, under PREFIX (bin/tamborel, share/...). Run as the owner of
# PREFIX (root for /usr/local); the build itself needs no root once the
# packages are there.
install:
	@if [ ! -f $(BUILD)/build.ninja ]; then $(MAKE) configure; fi
	cmake --build $(BUILD) -j $(JOBS) --target tamborel packaging_docs
	scripts/install-game install $(BUILD) $(PREFIX)

# Removes what the last `make install` put in place, as its manifest lists it,
# and the folders it made; the PREFIX it was given is not needed again.
uninstall:
	@scripts/install-game uninstall $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize
