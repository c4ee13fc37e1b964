// gps-display-sim's options for the serial line and the pin trace: faults on USART0's RX line
// (--rx-noise, --rx-baud-error, --seed) and a value change dump of the pins (--vcd ...).
#pragma once

#include "sim/machine/machine.h"
#include "sim/parts/uart_line.h"
#include "sim/pin_trace/pin_trace.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace sim::cli {

struct SerialOptions {
    LineFaults faults;
    std::optional<std::string> vcd;
    double vcd_from = 0;
    std::optional<double> vcd_to;
    trace::BusStyle vcd_bus = trace::BusStyle::vector;
    TracedPins vcd_pins = TracedPins::all;
};

void add_serial_options(CLI::App& app, SerialOptions& options);

// The --vcd file of a run: the trace starts with the board's levels now and is finished (its
// last time stamp written) by finish().
class TraceFile {
  public:
    TraceFile(Machine& machine, const SerialOptions& options);
    void finish() { trace_->finish(); }

  private:
    std::ofstream out_;
    std::unique_ptr<PinTrace> trace_;
};

// A trace file when --vcd was given.
std::optional<TraceFile> open_trace(Machine& machine, const SerialOptions& options);

} // namespace sim::cli
