// The --log file: the board's events, the lines USART0 delivered to the firmware, and at the
// end why the run ended and what each USART transmitted. The only place events become text.
#pragma once

#include "sim/cli/output_file.h"
#include "sim/core/event.h"
#include "sim/machine/machine.h"

#include <functional>
#include <string>

namespace sim {

class EventLog {
  public:
    // Opens the file (throws SimError naming it) and subscribes to the machine's event log.
    EventLog(const std::string& path, Machine& machine);
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // The end of the run and the serial output; then closes the file, throwing SimError naming
    // it when any write failed.
    void finish(const RunResult& result);

  private:
    void write(double seconds, const std::string& text);

    Machine& machine_;
    OutputFile file_;
    Machine::Token subscription_;
};

} // namespace sim
