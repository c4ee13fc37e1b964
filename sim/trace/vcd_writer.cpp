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

VcdWriter::VcdWriter(std::ostream& out, std::string scope, TimeWindow window, BusStyle buses)
    : out_(out), scope_(std::move(scope)), window_(window), buses_(buses) {
    if (window_.to < window_.from)
        throw std::invalid_argument("trace window ends before it starts");
}

VcdWriter::SignalId VcdWriter::add_signal(const std::string& name, unsigned width,
                                          uint32_t initial) {
    if (started_) throw std::logic_error("signal " + name + " registered after the trace began");
    if (width == 0 || width > 32) throw std::invalid_argument("signal " + name + ": width 1 to 32");
    initial &= width_mask(width);
    signals_.push_back({wires_.size(), width, initial});
    if (width == 1 || buses_ == BusStyle::vector) {
        add_wire(name, width, initial);
    } else {
        for (unsigned bit = 0; bit < width; ++bit)
            add_wire(name + std::to_string(bit), 1, (initial >> bit) & 1);
    }
    return signals_.size() - 1;
}

void VcdWriter::add_wire(const std::string& name, unsigned width, uint32_t initial) {
    wires_.push_back({name, identifier_code(wires_.size()), width, initial});
}

void VcdWriter::change(SignalId id, Nanoseconds time, uint32_t value) {
    if (time < last_change_) throw std::logic_error("trace time went backwards");
    last_change_ = time;
    Signal& signal = signals_.at(id);
    value &= width_mask(signal.width);
    if (value == signal.value || time > window_.to) return;
    const bool inside = time >= window_.from;
    if (inside) {
        start_dump(); // with the levels from before this change
        stamp(time);
    }
    const bool one_wire = signal.width == 1 || buses_ == BusStyle::vector;
    const uint32_t changed = signal.value ^ value;
    signal.value = value;
    for (unsigned bit = 0; bit < (one_wire ? 1 : signal.width); ++bit) {
        if (!one_wire && ((changed >> bit) & 1) == 0) continue;
        Wire& wire = wires_[signal.first + bit];
        wire.value = one_wire ? value : (value >> bit) & 1;
        if (inside) write_value(wire);
    }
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
    for (const Wire& w : wires_) {
        out_ << "$var wire " << w.width << ' ' << w.code << ' ' << w.name;
        if (w.width > 1) out_ << " [" << w.width - 1 << ":0]";
        out_ << " $end\n";
    }
    out_ << "$upscope $end\n$enddefinitions $end\n";
    out_ << '#' << window_.from << "\n$dumpvars\n";
    for (const Wire& w : wires_)
        write_value(w);
    out_ << "$end\n";
    last_stamp_ = window_.from;
}

void VcdWriter::stamp(Nanoseconds time) {
    if (time == last_stamp_) return;
    out_ << '#' << time << '\n';
    last_stamp_ = time;
}

void VcdWriter::write_value(const Wire& w) {
    if (w.width == 1) {
        out_ << (w.value ? '1' : '0') << w.code << '\n';
        return;
    }
    // Binary without leading zeros, as VCD writers conventionally emit it.
    out_ << 'b';
    int top = w.width - 1;
    while (top > 0 && ((w.value >> top) & 1) == 0)
        --top;
    for (int bit = top; bit >= 0; --bit)
        out_ << (((w.value >> bit) & 1) ? '1' : '0');
    out_ << ' ' << w.code << '\n';
}

} // namespace sim::trace
