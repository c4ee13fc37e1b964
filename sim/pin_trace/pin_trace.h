// A value change dump of the board's pins while the firmware runs: USART0's RXD0 and TXD0 as
// line levels, the LCD's RST, RS, CS, WR and RD, and its data bus D0-D15 as one 16-bit
// signal. It only listens to the PIOs; no model knows it is there.
#pragma once

#include "sim/board/board.h"
#include "sim/trace/vcd_writer.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace sim {

// Which pins go into the trace: all of them, or the serial line's alone (a trace that a page
// redraw does not fill with millions of bus edges).
enum class TracedPins { all, serial };

class PinTrace {
  public:
    // The levels the pins have now are the trace's first values.
    PinTrace(Board& board, std::ostream& out, trace::TimeWindow window, trace::BusStyle buses,
             TracedPins pins);
    // The ports stop telling the trace of their pins (the board may outlive it).
    ~PinTrace();
    PinTrace(const PinTrace&) = delete;
    PinTrace& operator=(const PinTrace&) = delete;

    // Ends the trace at the board's time now.
    void finish();

  private:
    // One traced pin (or, width 16, the data bus from its lowest pin) of a port.
    struct Signal {
        trace::VcdWriter::SignalId id;
        uint32_t mask;
        unsigned shift;
    };
    // The listener on one port: its changes become changes of its signals.
    class Port final : public PinListener {
      public:
        explicit Port(PinTrace& trace) : trace_(trace) {}
        void pins_changed(uint32_t changed, uint32_t levels) override;
        std::vector<Signal> signals;

      private:
        PinTrace& trace_;
    };

    void add(Port& port, const Pio& pio, const char* name, uint32_t mask);
    trace::Nanoseconds now() const;

    Board& board_;
    const DeviceContext& context_;
    trace::VcdWriter writer_;
    Port pioa_{*this}, piob_{*this};
};

} // namespace sim
