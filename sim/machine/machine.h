// The virtual board running a firmware ELF, as its front ends (CLI, benchmarks, system tests)
// use it: the image, the board with its parts, the CPU, the GPS receiver on USART0's RX line
// and the screen reader.
//
// A system test in a few lines:
//
//     sim::Machine m(GPS_FIRMWARE_ELF);
//     m.connect_nmea(bytes_of("data/sample-1hz.nmea"), sim::Pace::poll);
//     sim::RunResult r = m.run_for(30);          // ends early once the firmware waits for ever
//     ASSERT_FALSE(r.faulted()) << r.reason;
//     EXPECT_EQ(m.screen_text()[7].substr(0, 8), " 0: 0:29");
//
// Runs are deterministic: the same ELF, input and calls give the same cycle counts and screen.
// Nothing here does file or terminal output.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/cpu.h"
#include "sim/cpu/elf_image.h"
#include "sim/parts/nmea_feed.h"
#include "sim/parts/received_lines.h"
#include "sim/screen/font.h"
#include "sim/screen/screen_text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Machine {
  public:
    // The board at power-on with the ELF in flash (and any RAM segments in RAM); the CPU at
    // the reset vector. Throws SimError on an unreadable or unfit ELF.
    explicit Machine(const std::string& elf_path);
    explicit Machine(const ElfImage& image);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Board& board() { return board_; }
    Cpu& cpu() { return cpu_; }
    const Cpu& cpu() const { return cpu_; }
    const ElfImage& elf() const { return elf_; }

    // The GPS receiver on USART0's RX line (replaces any earlier one), on a line with the
    // given faults.
    void connect_nmea(std::vector<uint8_t> bytes, Pace pace, bool repeat = false,
                      LineFaults faults = {});
    const NmeaFeed* nmea() const { return feed_.get(); }

    // The CPU's run (sim/cpu/cpu.h); with Pace::poll the firmware waits for ever once the
    // feed is used up and it waits for the next character.
    RunResult run_for(double seconds) { return explained(cpu_.run_for(seconds)); }
    // Runs for `seconds` as a board whose input may come at any time (a live line, a page):
    // the firmware's polls wait out the time instead of ending the run as waiting for ever.
    RunResult keep_time_for(double seconds);
    // Run to the first instruction of a function the ELF names (demangled, "main" or
    // "tftlcd_write_pixel(unsigned int)", or a C symbol).
    RunResult run_to(std::string_view symbol, double max_seconds);
    RunResult run_to_address(uint32_t address, double max_seconds) {
        return explained(cpu_.run_to_address(address, max_seconds));
    }
    void set_progress(std::function<void()> report, double every_seconds = 0.05) {
        cpu_.set_progress(std::move(report), every_seconds);
    }
    void set_poll_skip(bool on) { cpu_.set_poll_skip(on); }
    // Under a debugger (sim/machine/gdb_target.h), explained as the runs above.
    RunResult debug_run(double seconds, const std::function<bool()>& stop_requested) {
        return explained(cpu_.debug_run(seconds, stop_requested));
    }
    RunResult step() { return explained(cpu_.step()); }

    uint64_t cycles() const { return cpu_.cycles(); }
    double seconds() const { return cpu_.seconds(); }
    uint64_t blocks() const { return cpu_.blocks(); }
    uint64_t peripheral_writes() const { return cpu_.peripheral_writes(); }
    // Warnings of the run so far (the master clock too fast for the flash), for its end.
    const std::vector<std::string>& warnings() const { return cpu_.warnings(); }
    uint32_t reg(Reg r) const { return cpu_.reg(r); }
    uint32_t banked_sp(Mode mode) { return cpu_.banked_sp(mode); }
    Mode mode() const { return cpu_.mode(); }
    std::vector<uint8_t> read(uint32_t address, size_t size) const {
        return cpu_.read(address, size);
    }
    uint32_t read32(uint32_t address) const { return cpu_.read32(address); }
    std::string describe(uint32_t address) const { return cpu_.describe(address); }

    // The address of a symbol; throws SimError naming it when the ELF has none.
    uint32_t symbol(std::string_view name) const;

    // The build options the image records about itself (the NUL-terminated text at
    // gps_build_options, "talkers=GP local-time=+03:30"); none for an image without the record.
    std::optional<std::string> build_options() const;
    // Whether a User stack below Stack_Mem ends the run as a fault (not for a stripped ELF).
    bool checks_stack() const { return cpu_.checks_stack(); }

    // The firmware's font8x16 (throws SimError without that symbol).
    const Font& font() const;
    // What the glass shows, read as text cells (sim/screen/screen_text.h).
    std::vector<std::string> screen_text() const;
    std::vector<std::vector<Cell>> screen_cells() const;
    uint16_t pixel(int x, int y) const;

    // A fault in one line, its places named by the ELF's symbols and the board's registers.
    std::string describe(const Fault& fault) const;

  private:
    // The result with its reason in words.
    RunResult explained(RunResult r) const;

    ElfImage elf_;
    Board board_;
    Cpu cpu_;
    std::unique_ptr<NmeaFeed> feed_;
    ReceivedLines usart0_lines_{board_.context(), board_.usart0()};
    mutable std::optional<Font> font_;
};

} // namespace sim
