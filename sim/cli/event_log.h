// The --log file: the board's events, the lines USART0 delivered to the firmware, and at the
// end why the run ended and what each USART transmitted (taken as the run goes into a scratch
// file, for a USART keeps only its last bytes). The only place events become text.
#pragma once

#include "sim/cli/output_file.h"
#include "sim/core/event.h"
#include "sim/machine/machine.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace sim {

class EventLog {
  public:
    // Opens the file (throws SimError naming it) and subscribes to the machine's event log.
    EventLog(const std::string& path, Machine& machine);
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // A line of the front end's own, stamped already ("[    3.301234] page 1: ...").
    void write_line(const std::string& line) { file_.write(line + "\n"); }
    // A line stamped now, before the end.
    void note(const std::string& text) { write(machine_.seconds(), text); }
    // What the USARTs transmitted since the last call, put aside for the end (often enough
    // that a port's kept tail still holds it: the run loop calls it between slices).
    void take_transmitted();
    // The end of the run and the serial output; then closes the file, throwing SimError naming
    // it when any write failed.
    void finish(const RunResult& result);

  private:
    void write(double seconds, const std::string& text);

    struct Transmitted {
        const char* port;
        uint64_t taken = 0;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> scratch{nullptr, &std::fclose};
    };

    Machine& machine_;
    OutputFile file_;
    Machine::Token subscription_;
    std::array<Transmitted, 2> transmitted_{{{"USART0"}, {"USART1"}}};
    bool scratch_failed_ = false;
};

} // namespace sim
