// The virtual board running a firmware ELF, as its front ends (CLI, benchmarks, system tests)
// use it: the one seam between them and the board. It offers the run and the keeping of time,
// the frame on the glass and its text, the event log to any number of subscribers, the serial
// ports by name, the pins to watch and trace, and the CPU's state; the board, its scheduler and
// its devices stay behind it.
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
#include "sim/files/flash_file.h"
#include "sim/machine/page_record.h"
#include "sim/parts/live_uart.h"
#include "sim/parts/nmea_feed.h"
#include "sim/parts/received_lines.h"
#include "sim/pin_trace/pin_trace.h"
#include "sim/screen/font.h"
#include "sim/screen/geometry.h"
#include "sim/screen/screen_text.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One of the board's serial ports as a front end sees it: its name, what the firmware sent,
// and a live line on its receive pin. A handle: valid as long as its machine.
class SerialPort {
  public:
    const char* name() const;
    // What the firmware has written to the transmitter since reset: the whole of it, or its
    // last Usart::transmit_kept bytes at least; and from a position of the count on.
    std::string_view transmitted() const;
    uint64_t transmitted_count() const;
    std::string_view transmitted_since(uint64_t from) const;
    uint64_t framing_errors() const;
    // A live line on the port's own RXD pin (sim/parts/live_uart.h), with the given faults.
    std::unique_ptr<LiveUart> live_line(LineFaults faults = {}) const;
    bool operator==(const SerialPort& o) const { return usart_ == o.usart_; }

  private:
    friend class Machine;
    SerialPort(Board& board, Usart& usart, uint32_t rxd)
        : board_(&board), usart_(&usart), rxd_(rxd) {}
    Board* board_;
    Usart* usart_;
    uint32_t rxd_;
};

// The two ports of the board's parallel I/O controllers.
enum class PinPort { a, b };

// How the board powers on: its flash as a flash file left it, or (none) the ELF programmed
// into it with the boot bit set; and from the boot ROM or the flash (none: as the flash says:
// the ROM when its boot bit, GPNVM2, is clear or the flash is blank).
struct PowerOn {
    std::optional<StoredFlash> flash;
    std::optional<bool> from_rom;
};

class Machine {
  public:
    // The board at power-on with the ELF in flash (and any RAM segments in RAM); the CPU at
    // the reset vector. Throws SimError on an unreadable or unfit ELF.
    explicit Machine(const std::string& elf_path, PowerOn power_on = {});
    explicit Machine(const ElfImage& image, PowerOn power_on = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Cpu& cpu() { return cpu_; }
    const Cpu& cpu() const { return cpu_; }
    const ElfImage& elf() const { return elf_; }

    // A subscription (to the event log, to pin changes), to end with the matching call.
    using Token = uint64_t;

    // The GPS receiver on USART0's RX line (replaces any earlier one), on a line with the
    // given faults; at the receiver's pace no two epochs further apart than longest_gap_s.
    void connect_nmea(std::vector<uint8_t> bytes, Pace pace, bool repeat = false,
                      LineFaults faults = {},
                      double longest_gap_s = NmeaFeed::default_longest_gap_s);
    const NmeaFeed* nmea() const { return feed_.get(); }
    // More bytes for the receiver connect_nmea put on the line (sim/parts/nmea_feed.h).
    void append_nmea(std::span<const uint8_t> bytes) { feed_->append(bytes); }

    // The CPU's run (sim/cpu/cpu.h); with Pace::poll the firmware waits for ever once the
    // feed is used up and it waits for the next character.
    RunResult run_for(double seconds) { return explained(cpu_.run_for(seconds)); }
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
    // Marks the board's time `seconds` from now, so that a firmware waiting on its peripherals
    // waits up to the mark instead of for ever (a live run's slice, while input may come).
    void keep_time_for(double seconds);
    // Runs for `seconds` with the time kept (above) for the whole of it, whatever the clock
    // does meanwhile: a live run's slice never ends as waiting for ever. `run` runs the board
    // for so many seconds (run_for, or a debugger's run).
    RunResult run_keeping_time(double seconds, const std::function<RunResult(double)>& run);
    RunResult run_keeping_time(double seconds) {
        return run_keeping_time(seconds, [this](double s) { return run_for(s); });
    }
    // Under a debugger (sim/machine/gdb_target.h), explained as the runs above.
    RunResult debug_run(double seconds, const std::function<bool()>& stop_requested) {
        return explained(cpu_.debug_run(seconds, stop_requested));
    }
    RunResult step() { return explained(cpu_.step()); }
    // The reset controller's processor-and-peripheral reset (the debugger's `reset halt`):
    // every peripheral at its reset state, then the core at the reset vector. The parts off
    // the chip keep theirs: the LCD its GRAM, the GPS receiver its place in what it sends.
    void reset() { cpu_.reset(DeviceContext::reset_processor | DeviceContext::reset_peripherals); }
    // Whether the processor came out of its last reset into the boot ROM's monitor.
    bool boots_from_rom() const { return cpu_.boots_from_rom(); }
    // The flash as a flash file keeps it (sim/files/flash_file.h).
    StoredFlash stored_flash() const;

    uint64_t cycles() const { return cpu_.cycles(); }
    // The board's next event in words, "PMC main oscillator start-up at cycle 68" (empty when
    // none is pending), for a stalled run or the debugger.
    std::string next_event() const;
    // The board's own time (behind the CPU's within a slice, caught up at its end).
    double board_seconds() const { return board_.seconds(); }
    // Master clock now: 32768 Hz after reset, 47923200 Hz after the firmware's start-up.
    uint64_t master_clock_hz() const { return board_.mck_hz(); }
    unsigned flash_wait_states() const { return board_.flash_wait_states(); }
    bool watchdog_enabled() { return board_.watchdog().enabled(); }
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
    // The LCD controller's GRAM writes so far, and those whose word differs from the GRAM word
    // written before them: what a drawing's floor is counted in (bench/README.md).
    uint64_t gram_writes() const { return board_.lcd().data_writes(); }
    uint64_t gram_word_changes() const { return board_.lcd().word_changes(); }
    // The frame on the glass without a copy, valid until the machine runs again, and its
    // version: a view that saw this version has this frame already (sim/screen/frame.h).
    Frame glass() const { return {board_.lcd().glass_version(), board_.lcd().glass()}; }
    // The frame on the glass: frame_width x frame_height RGB565 pixels, row after row, into
    // `out` (exactly that many; otherwise SimError).
    static constexpr int frame_width = screen::width, frame_height = screen::height;
    void frame(std::span<uint16_t> out) const;
    std::vector<uint16_t> frame() const;

    // The board's events, to every subscriber in the order they subscribed.
    Token subscribe_log(std::function<void(const Event&)> subscriber);
    void unsubscribe_log(Token token);

    // The serial ports by name, "USART0", "USART1" and "DBGU" (SimError for any other).
    SerialPort serial(std::string_view name);
    // The levels of a port's pins, and their changes: `watcher` is told the pins' levels and
    // the board's cycle at each change of a pin in `mask`.
    uint32_t pin_levels(PinPort port);
    Token watch_pins(PinPort port, uint32_t mask,
                     std::function<void(uint32_t levels, uint64_t cycle)> watcher);
    void unwatch_pins(Token token);
    // A value change dump of the board's pins into `out` from now (sim/pin_trace/pin_trace.h).
    std::unique_ptr<PinTrace> trace_pins(std::ostream& out, trace::TimeWindow window,
                                         trace::BusStyle buses, TracedPins pins);

    // A record of the pages the firmware draws from now on, each told to `sink` as it
    // completes (sim/machine/page_record.h); it must not outlive the machine.
    std::unique_ptr<PageRecord> record_pages(std::function<void(const PageDrawn&)> sink);

    // A fault in one line, its places named by the ELF's symbols and the board's registers.
    std::string describe(const Fault& fault) const;

  private:
    // The result with its reason in words.
    RunResult explained(RunResult r) const;
    Pio& pio(PinPort port) { return port == PinPort::a ? board_.pioa() : board_.piob(); }
    std::vector<uint8_t> image_bytes(uint32_t address, size_t size) const;
    void publish(const Event& e) const;

    class PinWatch;

    ElfImage elf_;
    Board board_;
    Cpu cpu_;
    std::unique_ptr<NmeaFeed> feed_;
    ReceivedLines usart0_lines_{board_.context(), board_.usart0()};
    mutable std::optional<Font> font_;
    Token next_token_ = 1;
    std::vector<std::pair<Token, std::function<void(const Event&)>>> log_subscribers_;
    std::map<Token, std::unique_ptr<PinWatch>> pin_watches_;
};

} // namespace sim
