# Front door: every target installs what is missing first, then drives the CMake presets.
# make run      build everything, run the firmware on the virtual board with the bundled sample
# make test     build everything and run every test
# make firmware build gps-display.elf/.bin/.hex and print the size report
# make flash    program the board through OpenOCD (OPENOCD_INTERFACE selects the probe)
# make bench    build and run the benchmarks
# make fuzz     run the sentence pipeline's fuzz target on every core for FUZZ_SECONDS

SHELL := /bin/bash
JOBS ?= $(shell nproc)
ELF := build/arm/gps-display.elf
SIM := build/host/sim/gps-display-sim
SAMPLE ?= data/sample-1hz.nmea
FUZZ_SECONDS ?= 600
FUZZER := build/fuzz/tests/fuzz/pipeline/nmea_pass_fuzzer
OPENOCD_INTERFACE ?= interface/ftdi/olimex-arm-usb-ocd-h.cfg

.PHONY: all deps firmware host test run flash bench fuzz clean

all: firmware host

deps:
	@scripts/install-deps

firmware: deps
	@cmake --preset arm >/dev/null
	@cmake --build --preset arm -j $(JOBS)

host: deps firmware
	@cmake --preset host >/dev/null
	@cmake --build --preset host -j $(JOBS)

test: host
	@ctest --preset host

run: host
	$(SIM) $(ELF) --nmea $(SAMPLE) --text --png build/screen.png
	@echo "screen written to build/screen.png"

flash: firmware
	openocd -f $(OPENOCD_INTERFACE) -f target/at91sam7x256.cfg \
	  -c "program $(ELF) verify reset exit"

bench: host
	@cmake --build --preset host --target bench -j $(JOBS)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target nmea_pass_fuzzer -j $(JOBS)
	@tests/fuzz/run-fuzzer $(FUZZER) tests/fuzz/pipeline $(FUZZ_SECONDS) $(shell nproc)

clean:
	rm -rf build
