// The virtual board running a firmware ELF: the ARM7TDMI (Unicorn engine) on the board's memory
// map and peripheral models, master-clock time, fault reports, and what tests and front ends
// read back (registers, memory, symbols, the LCD as text and pixels).
//
// A system test in a few lines:
//
//     sim::Emulator emu(GPS_FIRMWARE_ELF);
//     emu.connect_nmea(bytes_of("data/sample-1hz.nmea"), sim::Pace::poll);
//     sim::RunResult r = emu.run_for(30);          // ends early once the firmware waits for ever
//     ASSERT_FALSE(r.faulted()) << r.reason;
//     EXPECT_EQ(emu.screen_text()[7].substr(0, 8), " 0: 0:29");
//
// Runs are deterministic: the same ELF, input and calls give the same cycle counts and screen.
// Nothing here does file or terminal output.
#pragma once

#include "sim/core/board.h"
#include "sim/core/nmea_feed.h"
#include "sim/cpu/elf_image.h"
#include "sim/screen/font.h"
#include "sim/screen/screen_text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Reg { r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, sp, lr, pc, cpsr };

// Processor modes by their CPSR mode bits.
enum class Mode : uint32_t {
    user = 0x10,
    fiq = 0x11,
    irq = 0x12,
    supervisor = 0x13,
    abort = 0x17,
    undefined = 0x1B,
    system = 0x1F,
};

struct RunResult {
    enum class End {
        time_limit,     // the emulated time given has passed
        reached,        // execution arrived at the address asked for (not yet executed)
        waits_for_ever, // the firmware polls a register that nothing will ever change
        fault,          // see reason
    };
    End end;
    // One line: for a fault what happened "at PC 0x... (symbol+offset)"; for waits_for_ever
    // the register polled.
    std::string reason;

    bool faulted() const { return end == End::fault; }
};

class Emulator {
  public:
    // The board at power-on with the ELF in flash (and any RAM segments in RAM); the CPU at
    // the reset vector. Throws SimError on an unreadable or unfit ELF.
    explicit Emulator(const std::string& elf_path);
    explicit Emulator(const ElfImage& image);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    Board& board();
    const ElfImage& elf() const;

    // The GPS receiver on USART0's RX line (replaces any earlier one).
    void connect_nmea(std::vector<uint8_t> bytes, Pace pace, bool repeat = false);
    const NmeaFeed* nmea() const;

    // Run for `seconds` more of emulated time. Ends early on a fault, on a watchdog reset, or
    // when the firmware waits for ever (polls with no event pending: with Pace::poll, once the
    // feed is exhausted and the firmware waits for the next character).
    RunResult run_for(double seconds);
    // Run until execution arrives at the symbol's (or address's) first instruction, at most
    // max_seconds. The address must begin a basic block: a function entry or branch target.
    // Run again from there to go on (the instruction is executed first, then the search goes on).
    RunResult run_to(std::string_view symbol, double max_seconds);
    RunResult run_to_address(uint32_t address, double max_seconds);

    // Called between slices of the run, about every `every_seconds` of emulated time (for a
    // live view); nullptr: none.
    void set_progress(std::function<void()> report, double every_seconds = 0.05);

    // Whether a poll with an event pending jumps time to that event (on by default). Off, the
    // poll runs instruction by instruction until the event is due: slower, same outcome.
    void set_poll_skip(bool on);

    uint64_t cycles() const;
    double seconds() const;
    // Blocks executed and peripheral writes so far (for benchmarks and engine tests).
    uint64_t blocks() const;
    uint64_t peripheral_writes() const;

    uint32_t reg(Reg r) const;
    // The stack pointer of a mode (User and System share one).
    uint32_t banked_sp(Mode mode);
    Mode mode() const;

    // Flash (either view) and RAM only; throws SimError for any other address.
    std::vector<uint8_t> read(uint32_t address, size_t size) const;
    uint32_t read32(uint32_t address) const;

    // The address of a symbol; throws SimError naming it when the ELF has none.
    uint32_t symbol(std::string_view name) const;
    // "0x00100234 (main+0x10)"
    std::string describe(uint32_t address) const;

    // The firmware's font8x16 (throws SimError without that symbol).
    const Font& font() const;
    // What the glass shows, read as text cells (sim/screen/screen_text.h).
    std::vector<std::string> screen_text() const;
    std::vector<std::vector<Cell>> screen_cells() const;
    uint16_t pixel(int x, int y) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
