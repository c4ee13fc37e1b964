# Front door: every target installs what is missing first, then drives the CMake presets.
# make run      build the firmware and the simulator, run the firmware on the virtual board with
#               the bundled sample
# make test     build everything and run every test
# make firmware build gps-display.elf/.bin/.hex and print the size report
# make flash    program the board through OpenOCD (OPENOCD_INTERFACE selects the probe), or with
#               FLASH_TOOL=bossac through the chip's boot-ROM monitor on PORT (no probe)
# make bench    build and run the benchmarks
# make fuzz     run each fuzz target (the sentence pipeline's, the web server's request vetting,
#               the GDB server's on the board)
#               on every core for FUZZ_SECONDS, growing the corpus kept in build/fuzz/NAME/corpus
# make fuzz-merge  the kept corpora's new inputs into the seed corpora, for a commit
#
# Firmware build options: make firmware GPS_TALKERS=any LOCAL_TIME=-05:00 GPS_RECEIVE=dma
# GPS_STALE_SECONDS=3 GPS_PAGE=status (likewise run and flash) builds build/arm with them. make
# test and make bench build build/arm with the defaults, build/arm-options, the second image,
# with the options given (any and -05:00 unless told), the receive images: build/arm-dma
# (GPS_RECEIVE=dma), build/arm-stale (GPS_STALE_SECONDS=3) and build/arm-dma-stale (both), and
# the status page's image build/arm-status (GPS_PAGE=status).

SHELL := /bin/bash
JOBS ?= $(shell nproc)
ELF := build/arm/gps-display.elf
SIM := build/host/sim/gps-display-sim
SAMPLE ?= data/sample-1hz.nmea
FUZZ_SECONDS ?= 600
# Each fuzz target as NAME:BINARY:GOAL, NAME its directory under tests/fuzz, GOAL its executions
# per second per core. The GDB server's target starts a fresh board for each input (about 30 ms
# under the sanitizers).
FUZZ_TARGETS := pipeline:nmea_pass_fuzzer:2000 http_head:http_head_fuzzer:2000 \
  rsp:rsp_session_fuzzer:20
fuzz_field = $(word $(2),$(subst :, ,$(1)))
OPENOCD_INTERFACE ?= interface/ftdi/olimex-arm-usb-ocd-h.cfg
FLASH_TOOL ?= openocd
PORT ?= /dev/ttyACM0

# The second image's options are the ones on the command line, before the defaults below apply.
given = $(filter command line environment,$(origin $(1)))
SECOND_TALKERS := $(if $(call given,GPS_TALKERS),$(GPS_TALKERS),any)
SECOND_LOCAL_TIME := $(if $(call given,LOCAL_TIME),$(LOCAL_TIME),-05:00)
GPS_TALKERS ?= GP
LOCAL_TIME ?= +03:30
GPS_RECEIVE ?= poll
GPS_STALE_SECONDS ?= 0
GPS_PAGE ?= specified
OPTION_IMAGES := arm-dma arm-stale arm-dma-stale arm-status
SECOND_OPTIONS := -DGPS_TALKERS=$(SECOND_TALKERS) -DLOCAL_TIME=$(SECOND_LOCAL_TIME)

.PHONY: all deps test-deps firmware probes second-image option-images reference-image \
        simulator host test test-clock run flash bench fuzzer fuzz fuzz-merge clean

all: firmware host

# What building the firmware and the simulator needs; the tests and benchmarks add their tools
# and the browser's (scripts/install-deps names the groups).
deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --tests --browser

firmware: deps
	@cmake --preset arm -DGPS_TALKERS=$(GPS_TALKERS) -DLOCAL_TIME=$(LOCAL_TIME) \
	  -DGPS_RECEIVE=$(GPS_RECEIVE) -DGPS_STALE_SECONDS=$(GPS_STALE_SECONDS) \
	  -DGPS_PAGE=$(GPS_PAGE) >/dev/null
	@cmake --build --preset arm -j $(JOBS)

second-image: deps
	@cmake --preset arm-options $(SECOND_OPTIONS) >/dev/null
	@cmake --build --preset arm-options -j $(JOBS)

# The test probes of the default image's build: firmware built around a main of their own,
# which only the tests run (make run and make firmware leave them out).
probes: firmware
	@cmake --build --preset arm --target delay-probe.elf real-text-probe.elf -j $(JOBS)

# The default image with USART0's DMA ring, with the stale-data row, with both, and with the
# status rows.
option-images: deps
	@for preset in $(OPTION_IMAGES); do \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset -j $(JOBS) || exit 1; \
	done

# The firmware with every glyph drawn pixel by pixel: the frames the tests and benchmarks
# compare the default image with.
reference-image: deps
	@cmake --preset arm-pixel-glyphs >/dev/null
	@cmake --build --preset arm-pixel-glyphs -j $(JOBS)

configure-host = cmake --preset host -DOPTIONS_GPS_TALKERS=$(SECOND_TALKERS) \
  -DOPTIONS_LOCAL_TIME=$(SECOND_LOCAL_TIME) >/dev/null

# The simulator alone: what `make run` needs, without the tests and benchmarks.
simulator: deps
	@$(configure-host)
	@cmake --build --preset host --target gps-display-sim -j $(JOBS)

host: deps firmware
	@$(configure-host)
	@cmake --build --preset host -j $(JOBS)

# The tests and the benchmarks hold the default image to its own screens and sizes.
test bench: override GPS_TALKERS := GP
test bench: override LOCAL_TIME := +03:30
test bench: override GPS_RECEIVE := poll
test bench: override GPS_STALE_SECONDS := 0
test bench: override GPS_PAGE := specified

# The suite's own cost: the time stamp before the build, ctest timed and summed per label into
# build/test-times.txt, which make bench prints.
test-clock:
	@mkdir -p build && date +%s.%N >build/test-start

test: test-clock test-deps host probes second-image option-images reference-image
	@scripts/timed-ctest build/test-start build/test-times.txt ctest --preset host

run: firmware simulator
	$(SIM) $(ELF) --nmea $(SAMPLE) --text --png build/screen.png
	@echo "screen written to build/screen.png"

flash: firmware
	@scripts/install-deps --flash
ifeq ($(FLASH_TOOL),bossac)
	@scripts/flash-bossac $(ELF:.elf=.bin) $(PORT)
else
	@scripts/flash $(ELF) $(OPENOCD_INTERFACE)
endif

bench: test-deps host probes second-image option-images reference-image
	@cmake --build --preset host --target bench -j $(JOBS)

# The GDB server's target runs the firmware image.
fuzzer: deps firmware
	@scripts/install-deps --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target \
	  $(foreach t,$(FUZZ_TARGETS),$(call fuzz_field,$(t),2))

fuzz: fuzzer
	@$(foreach t,$(FUZZ_TARGETS),tests/fuzz/run-fuzzer \
	  build/fuzz/tests/fuzz/$(call fuzz_field,$(t),1)/$(call fuzz_field,$(t),2) \
	  tests/fuzz/$(call fuzz_field,$(t),1) $(FUZZ_SECONDS) $(shell nproc) \
	  $(call fuzz_field,$(t),3) &&) true

fuzz-merge: fuzzer
	@$(foreach t,$(FUZZ_TARGETS),tests/fuzz/merge-corpus \
	  build/fuzz/tests/fuzz/$(call fuzz_field,$(t),1)/$(call fuzz_field,$(t),2) \
	  tests/fuzz/$(call fuzz_field,$(t),1) &&) true

clean:
	rm -rf build
