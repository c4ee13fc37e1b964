// Value change dump writer: header, initial levels at the window's start, then changes.
#include "sim/trace/vcd_writer.h"

#include <algorithm>
#include <stdexcept>

namespace sim::trace {
namespace {

// Identifier codes are strings of the printable characters '!' to '~', base 94.
std::string identifier_code(std::size_t index) {
    constexpr char first = '!';
    constexpr std::size_t digits = '~' - '!' + 1;
    std::string code;
    do {
        code += static_cast<char>(first + index % digits);
        index /= digits;
    } while (index != 0);
    return code;
}

uint32_t width_mask(unsigned width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

} // namespace

VcdWriter::VcdWriter(std::ostream& out, std::string scope, TimeWindow window)
    : out_(out), scope_(std::move(scope)), window_(window) {
    if (window_.to < window_.from)
        throw std::invalid_argument("trace window ends before it starts");
}

VcdWriter::SignalId VcdWriter::add_signal(const std::string& name, unsigned width,
                                          uint32_t initial) {
    if (started_) throw std::logic_error("signal " + name + " registered after the trace began");
    if (width == 0 || width > 32) throw std::invalid_argument("signal " + name + ": width 1 to 32");
    signals_.push_back(
        {name, identifier_code(signals_.size()), width, initial & width_mask(width)});
    return signals_.size() - 1;
}

void VcdWriter::change(SignalId id, Nanoseconds time, uint32_t value) {
    if (time < last_change_) throw std::logic_error("trace time went backwards");
    last_change_ = time;
    Signal& signal = signals_.at(id);
    value &= width_mask(signal.width);
    if (value == signal.value || time > window_.to) return;
    if (time >= window_.from) start_dump(); // with the levels from before this change
    signal.value = value;
    if (time < window_.from) return;
    stamp(time);
    write_value(signal);
}

void VcdWriter::finish(Nanoseconds time) {
    start_dump();
    stamp(std::min(std::max(time, window_.from), window_.to));
    out_.flush();
}

void VcdWriter::start_dump() {
    if (started_) return;
    started_ = true;
    out_ << "$version gps-display-sim $end\n$timescale 1 ns $end\n";
    out_ << "$scope module " << scope_ << " $end\n";
    for (const Signal& s : signals_) {
        out_ << "$var wire " << s.width << ' ' << s.code << ' ' << s.name;
        if (s.width > 1) out_ << " [" << s.width - 1 << ":0]";
        out_ << " $end\n";
    }
    out_ << "$upscope $end\n$enddefinitions $end\n";
    out_ << '#' << window_.from << "\n$dumpvars\n";
    for (const Signal& s : signals_)
        write_value(s);
    out_ << "$end\n";
    last_stamp_ = window_.from;
}

void VcdWriter::stamp(Nanoseconds time) {
    if (time == last_stamp_) return;
    out_ << '#' << time << '\n';
    last_stamp_ = time;
}

void VcdWriter::write_value(const Signal& s) {
    if (s.width == 1) {
        out_ << (s.value ? '1' : '0') << s.code << '\n';
        return;
    }
    // Binary without leading zeros, as VCD writers conventionally emit it.
    out_ << 'b';
    int top = s.width - 1;
    while (top > 0 && ((s.value >> top) & 1) == 0)
        --top;
    for (int bit = top; bit >= 0; --bit)
        out_ << (((s.value >> bit) & 1) ? '1' : '0');
    out_ << ' ' << s.code << '\n';
}

} // namespace sim::trace
