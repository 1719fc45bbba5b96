# Norvale: the desktop shell (desktop/), the UI (frontend/) and the local
# reference service (service/). See README.md.
.PHONY: setup build run test service

setup:
	@scripts/setup.sh

build: setup
	$(MAKE) -C frontend build
	$(MAKE) -C desktop build

# The reference service with demo data and the desktop shell; without a
# display, the service alone, serving the browser UI.
run: build
	@scripts/run.sh

service: setup
	$(MAKE) -C frontend build
	$(MAKE) -C service run

test: build
	$(MAKE) -C service test
	$(MAKE) -C frontend test
	$(MAKE) -C desktop test
