// gps-display-sim's options for the serial line and the pin trace: faults on USART0's RX line
// (--rx-noise, --rx-baud-error, --seed) and a value change dump of the pins (--vcd ...).
#pragma once

#include "sim/cli/output_file.h"
#include "sim/machine/machine.h"
#include "sim/parts/uart_line.h"
#include "sim/pin_trace/pin_trace.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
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
// last time stamp written) by finish(), which throws SimError naming the file when any of it
// could not be written. Written beside the path, as every output is.
class TraceFile {
  public:
    TraceFile(Machine& machine, const SerialOptions& options);
    void finish();

  private:
    // The trace writer's stream, its bytes handed to the checked file.
    class Buffer final : public std::streambuf {
      public:
        explicit Buffer(OutputFile& file) : file_(file) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

      private:
        OutputFile& file_;
    };
    OutputFile file_;
    Buffer buffer_{file_};
    std::ostream out_{&buffer_};
    std::unique_ptr<PinTrace> trace_;
};

// A trace file when --vcd was given.
std::optional<TraceFile> open_trace(Machine& machine, const SerialOptions& options);

} // namespace sim::cli
