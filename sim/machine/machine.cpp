// The machine: image, board with its parts and CPU put together, and what front ends read back.
#include "machine.h"

#include "board/AT91SAM7X256.h"

#include <algorithm>
#include <limits>

namespace sim {

Machine::Machine(const std::string& elf_path) : Machine(ElfImage::load(elf_path)) {}

Machine::Machine(const ElfImage& image) : elf_(image), cpu_(board_, elf_) {
    // With a CPU the bus has cycle times: the LCD checks its write cycles against them.
    board_.lcd().check_bus_timing(true);
}

void Machine::connect_nmea(std::vector<uint8_t> bytes, Pace pace, bool repeat, LineFaults faults) {
    feed_.reset();
    feed_ = std::make_unique<NmeaFeed>(board_.context(), board_.usart0(), board_.pioa(), PA_RXD0,
                                       std::move(bytes), pace, repeat, faults);
}

RunResult Machine::keep_time_for(double seconds) {
    const double end = board_.seconds() + seconds;
    for (;;) {
        const double left = end - board_.seconds();
        if (!(left > 0)) return explained({RunResult::End::time_limit});
        // A mark one cycle past the end is an event the polls can wait for: the run's own
        // limit comes first, so the mark is still pending when a poll meets the limit. A mark
        // put in cycles before the clock changed comes early in time; a poll after it ends
        // the inner run, and the next mark is put at the new rate.
        const Cycles limit = board_.clock().cycles_after_seconds(left);
        board_.scheduler().at(limit == std::numeric_limits<Cycles>::max() ? limit : limit + 1,
                              {"live run", "wall-clock slice end"}, [] {});
        RunResult r = cpu_.run_for(left);
        if (r.end != RunResult::End::waits_for_ever) return explained(std::move(r));
    }
}

RunResult Machine::run_to(std::string_view name, double max_seconds) {
    return run_to_address(symbol(name), max_seconds);
}

std::string Machine::describe(const Fault& fault) const {
    return to_text(fault, {[this](uint32_t a) { return cpu_.describe(a); },
                           [this](uint32_t a) { return board_.bus().describe(a); }});
}

RunResult Machine::explained(RunResult r) const {
    switch (r.end) {
    case RunResult::End::time_limit:
        r.reason = "time limit";
        break;
    case RunResult::End::reached:
        r.reason = "reached " + describe(r.pc);
        break;
    case RunResult::End::waits_for_ever:
        r.reason = "the firmware waits for ever: it polls " + board_.bus().describe(r.polled) +
                   " at PC " + describe(r.pc) + " and no event is pending";
        break;
    case RunResult::End::fault:
        r.reason = describe(*r.fault);
        break;
    case RunResult::End::watched:
        r.reason = "a watchpoint hit, stopped at " + describe(r.pc);
        break;
    case RunResult::End::interrupted:
        r.reason = "stopped by the debugger";
        break;
    case RunResult::End::stepped:
        r.reason = "stepped to " + describe(r.pc);
        break;
    }
    return r;
}

uint32_t Machine::symbol(std::string_view name) const {
    auto s = elf_.symbol(name);
    if (!s) throw SimError("the firmware has no symbol " + std::string(name));
    return s->address;
}

std::optional<std::string> Machine::build_options() const {
    const auto record = elf_.symbol("gps_build_options");
    if (!record || record->size == 0) return std::nullopt;
    const std::vector<uint8_t> bytes = read(record->address, record->size);
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
}

const Font& Machine::font() const {
    if (!font_) {
        const uint32_t table = symbol("font8x16");
        font_ = Font::from_bytes(read(table, Font::glyph_count * Font::height));
    }
    return *font_;
}

std::vector<std::string> Machine::screen_text() const {
    return sim::screen_text(board_.lcd(), font());
}

std::vector<std::vector<Cell>> Machine::screen_cells() const {
    return sim::screen_cells(board_.lcd(), font());
}

uint16_t Machine::pixel(int x, int y) const {
    return board_.lcd().shown(x, y);
}

} // namespace sim
