// A value change dump (IEEE 1364 VCD) of named signals, 1 ns time scale, as GTKWave and sigrok
// read it: signals are registered once with a name and a width, their changes are appended in
// time order, and the header goes out before the first change that falls in the time window.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace sim::trace {

using Nanoseconds = uint64_t;

// The part of the run that is written; a page redraw alone is millions of edges.
struct TimeWindow {
    Nanoseconds from = 0;
    Nanoseconds to = std::numeric_limits<Nanoseconds>::max();
};

// How a signal wider than one bit is written. GTKWave shows a vector as one bus; sigrok's VCD
// reader (libsigrok 0.5) takes only one-bit wires and stops reading at the first vector value,
// so a trace meant for its decoders writes a bus "D" as the wires D0, D1, ...
enum class BusStyle { vector, wires };

class VcdWriter {
  public:
    using SignalId = std::size_t;

    VcdWriter(std::ostream& out, std::string scope, TimeWindow window = {},
              BusStyle buses = BusStyle::vector);
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Only before the first change is written; width 1 to 32 bits. `initial` is the level
    // dumped at the start of the window.
    SignalId add_signal(const std::string& name, unsigned width, uint32_t initial);

    // Times never go backwards. A value equal to the signal's current one writes nothing;
    // changes before the window only move the level that the window starts with.
    void change(SignalId signal, Nanoseconds time, uint32_t value);

    // Marks the end of the trace at `time` (or the window's end, if earlier), so that a
    // reader sees the last levels last that long. Writes the header if nothing else did.
    void finish(Nanoseconds time);

  private:
    // A variable of the file, with its identifier code.
    struct Wire {
        std::string name;
        std::string code;
        unsigned width;
        uint32_t value;
    };
    // A signal as callers see it: one vector wire, or `width` one-bit wires from `first`.
    struct Signal {
        std::size_t first;
        unsigned width;
        uint32_t value;
    };

    void add_wire(const std::string& name, unsigned width, uint32_t initial);
    void start_dump();
    void stamp(Nanoseconds time);
    void write_value(const Wire& wire);

    std::ostream& out_;
    std::string scope_;
    TimeWindow window_;
    BusStyle buses_;
    std::vector<Wire> wires_;
    std::vector<Signal> signals_;
    bool started_ = false;
    Nanoseconds last_stamp_ = 0;
    Nanoseconds last_change_ = 0;
};

} // namespace sim::trace
