# Norvale: the desktop shell (desktop/), the UI (frontend/) and the local
# reference service (service/). See README.md.
.PHONY: setup build run test check service install package

setup:
	@scripts/setup.sh

# The public web site named by report and legal links and share cards: the
# released one in the builds that ship, the reference service where a build runs
# against it (`make run`, `make service`, `make test`).
RELEASE_SITE_ORIGIN ?= https://norvale.app
LOCAL_SITE_ORIGIN = http://127.0.0.1:$(or $(NORVALE_SERVICE_PORT),8787)
PUBLIC_SITE_ORIGIN ?= $(RELEASE_SITE_ORIGIN)
run service test: PUBLIC_SITE_ORIGIN = $(LOCAL_SITE_ORIGIN)

build: setup
	$(MAKE) -C frontend build PUBLIC_SITE_ORIGIN=$(PUBLIC_SITE_ORIGIN)
	$(MAKE) -C desktop build

# The reference service with demo data and its update host, and the desktop
# shell built to ask that host for updates; without a display, the service
# alone, serving the browser UI.
UPDATE_HOST_PORT ?= $(or $(NORVALE_UPDATE_HOST_PORT),8788)
run: setup
	$(MAKE) -C frontend build PUBLIC_SITE_ORIGIN=$(PUBLIC_SITE_ORIGIN)
	$(MAKE) -C desktop build TEST_BUILD=ON UPDATE_ENDPOINT=http://127.0.0.1:$(UPDATE_HOST_PORT)/app/desktop-latest.json
	@NORVALE_UPDATE_HOST_PORT=$(UPDATE_HOST_PORT) scripts/run.sh

service: setup
	$(MAKE) -C frontend build PUBLIC_SITE_ORIGIN=$(PUBLIC_SITE_ORIGIN)
	$(MAKE) -C service run

# The shell with its menu entry and icons under PREFIX (default ~/.local).
install: build
	$(MAKE) -C desktop install

# The Debian package and the signed update archive with desktop-latest.json.
package: build
	$(MAKE) -C desktop package

# In three steps. First what opens no browser and no shell window, side by side:
# the service's API tests (free ports, folders of their own), the UI's checks and
# gallery, the shell's checks and unit tests (in a headless session of their own),
# its libc++ tree and its fuzz targets; each part's output is printed whole when it
# ends. Then the browser tests against the UI `build` made and that gallery, then
# the shell's end-to-end tests, which run their files side by side themselves, and
# the package check. As in `check`, the parts draw on one pool of TEST_JOBS jobs;
# TEST_JOBS=1 runs everything one after another. Each part says how long it took
# (`[time]` lines).
TEST_JOBS ?= 3
TIMED = scripts/timed.sh
test:
	@$(TIMED) setup $(MAKE) --no-print-directory setup
	@$(TIMED) build $(MAKE) --no-print-directory build PUBLIC_SITE_ORIGIN=$(PUBLIC_SITE_ORIGIN)
	$(MAKE) --no-print-directory --output-sync=recurse -j$(TEST_JOBS) \
	  test-service test-frontend test-desktop test-desktop-libcxx test-desktop-fuzz
	@$(TIMED) frontend-e2e $(MAKE) -C frontend e2e E2E_BUILD=
	@$(TIMED) desktop-e2e $(MAKE) -C desktop e2e
	@$(TIMED) package-check $(MAKE) -C desktop package-check

.PHONY: test-service test-frontend test-desktop test-desktop-libcxx test-desktop-fuzz
test-service:
	@$(TIMED) service $(MAKE) -C service test
test-frontend:
	@$(TIMED) frontend-checks $(MAKE) -C frontend lint typecheck unit gallery
test-desktop:
	@$(TIMED) desktop-checks $(MAKE) -C desktop format-check lint-js tidy unit
test-desktop-libcxx:
	@$(TIMED) desktop-libcxx $(MAKE) -C desktop libcxx
test-desktop-fuzz:
	@$(TIMED) desktop-fuzz $(MAKE) -C desktop fuzz

# The inner loop: format, lint, types and unit tests of all three parts; no browser
# and no shell under Xvfb. The shell's unit tests build what changed first. The parts
# share nothing, so they run side by side, each part's output printed whole when it ends;
# the linters and type checkers keep caches, so a second run reads only what changed.
CHECK_JOBS ?= 3
check:
	$(MAKE) --no-print-directory --output-sync=recurse -j$(CHECK_JOBS) check-desktop check-service check-frontend

.PHONY: check-desktop check-service check-frontend
check-desktop:
	$(MAKE) -C desktop format-check unit
check-service:
	$(MAKE) -C service check
check-frontend:
	$(MAKE) -C frontend lint typecheck unit
