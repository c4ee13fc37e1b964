// The boot ROM's monitor as a host model: what the chip's ROM does when it boots from there.
// It sets the clocks (the PLL at 47923200 Hz, the flash's wait state and FMCN), turns the
// watchdog off, gives the DBGU its pins and 115200 baud 8N1, and then serves the monitor's
// serial protocol on the DBGU as a loop polling DBGU_SR would, one look every half character:
//   N#  binary mode ("\n\r")             T#  terminal mode (answers in hex, each with a prompt)
//   V#  the version                      w/h/o ADDR,#       read a word, halfword, byte
//   W/H/O ADDR,VALUE#  write one         S ADDR,LENGTH#     bytes into memory by XMODEM
//   R ADDR,LENGTH#  bytes out by XMODEM  G ADDR#            call the routine at ADDR
// Reads and writes reach the board as the processor's would: flash and RAM, the ROM, the
// peripherals on the bus, a store into the flash window the flash controller's latch; an
// address where nothing answers reads 0 (the chip's bus aborts it) and is logged. A routine
// runs on the emulated processor through the ROM page's call (sim/devices/boot_rom.h); the
// monitor waits for its return. XMODEM here is the 128-byte, CRC-16 kind a programmer speaks.
#pragma once

#include "sim/core/bus.h"
#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/boot_rom.h"
#include "sim/devices/dbgu.h"
#include "sim/devices/flash_controller.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class BootMonitor {
  public:
    static constexpr const char* version = "v1.4 gps-display-sim boot monitor";
    static constexpr uint32_t baud = 115200;

    BootMonitor(DeviceContext& context, Bus& bus, Dbgu& dbgu, BootRom& rom, FlashController& flash);
    BootMonitor(const BootMonitor&) = delete;
    BootMonitor& operator=(const BootMonitor&) = delete;

    // The processor has come out of reset into the ROM: the start-up, then the protocol.
    void start();
    // A reset: the monitor stops until the processor enters the ROM again.
    void reset();

  private:
    enum class Phase { off, clocks, serving };
    struct Transfer {
        uint32_t address, length, done = 0;
        uint8_t block = 1;
        bool started = false; // R: the receiver has asked ('C')
        std::vector<uint8_t> packet;
    };

    void tick();
    void start_serving();
    void take(uint8_t byte);
    void execute(const std::string& line);
    void receive(uint8_t byte);
    void send(uint8_t byte);
    void send_block();
    void answer(const std::string& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void prompt();
    void refuse(const std::string& what);

    uint32_t read(uint32_t address, unsigned size);
    void write(uint32_t address, uint32_t value, unsigned size);

    DeviceContext& context_;
    Bus& bus_;
    Dbgu& dbgu_;
    BootRom& rom_;
    FlashController& flash_;
    Phase phase_ = Phase::off;
    bool terminal_ = true;
    bool calling_ = false;
    std::string line_;
    std::deque<uint8_t> out_;
    std::optional<Transfer> in_, out_transfer_; // S, R
    Scheduler::EventId tick_ = 0;
};

} // namespace sim
