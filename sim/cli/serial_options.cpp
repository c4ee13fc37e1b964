// Parsing of the serial-line and pin-trace options, and the trace file they ask for.
#include "sim/cli/serial_options.h"

#include <cmath>

namespace sim::cli {

namespace {
trace::Nanoseconds nanoseconds(double seconds) {
    return static_cast<trace::Nanoseconds>(std::llround(seconds * 1e9));
}
} // namespace

void add_serial_options(CLI::App& app, SerialOptions& o) {
    app.add_option("--rx-noise", o.faults.bit_error_rate,
                   "flip bits of USART0's RX line at this bit error rate (0 to 1)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--rx-baud-error", o.faults.baud_error_percent,
                   "the GPS receiver's baud rate off by this many percent (-50 to 50)")
        ->check(CLI::Range(-50.0, 50.0));
    app.add_option("--seed", o.faults.seed, "seed of the line's bit errors")->capture_default_str();
    app.add_option("--vcd", o.vcd, "write a value change dump of the board's pins to FILE");
    app.add_option("--vcd-from", o.vcd_from, "the trace starts at this emulated second")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--vcd-to", o.vcd_to, "the trace ends at this emulated second")
        ->check(CLI::NonNegativeNumber);
    app.add_option_function<std::string>(
           "--vcd-bus",
           [&o](const std::string& bus) {
               o.vcd_bus = bus == "wires" ? trace::BusStyle::wires : trace::BusStyle::vector;
           },
           "vector: D0-D15 as one 16-bit bus D (GTKWave); wires: sixteen wires D0 to D15 "
           "(sigrok reads only one-bit wires)")
        ->check(CLI::IsMember({"vector", "wires"}))
        ->default_str("vector");
    app.add_option_function<std::string>(
           "--vcd-pins",
           [&o](const std::string& pins) {
               o.vcd_pins = pins == "serial" ? TracedPins::serial : TracedPins::all;
           },
           "all: RXD0, TXD0 and the LCD's pins; serial: RXD0 and TXD0 only")
        ->check(CLI::IsMember({"all", "serial"}))
        ->default_str("all");
}

TraceFile::TraceFile(Machine& machine, const SerialOptions& o) : out_(*o.vcd) {
    if (!out_) throw SimError(*o.vcd + ": cannot write the trace");
    trace::TimeWindow window{nanoseconds(o.vcd_from)};
    if (o.vcd_to) window.to = nanoseconds(*o.vcd_to);
    trace_ = machine.trace_pins(out_, window, o.vcd_bus, o.vcd_pins);
}

std::optional<TraceFile> open_trace(Machine& machine, const SerialOptions& options) {
    if (!options.vcd) return std::nullopt;
    return std::optional<TraceFile>(std::in_place, machine, options);
}

} // namespace sim::cli
