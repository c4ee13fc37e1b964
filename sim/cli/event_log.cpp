// Log lines: "[    1.234567] USART0: received "$GPGGA,...\r\n"".
#include "sim/cli/event_log.h"

#include <cstdio>

namespace sim {

EventLog::EventLog(const std::string& path, Machine& machine)
    : machine_(machine), file_(path, "the log") {
    machine_.board().set_log(writer());
}

std::function<void(const Event&)> EventLog::writer() {
    return [this](const Event& e) { write(e.time, to_text(e)); };
}

EventLog::~EventLog() {
    machine_.board().set_log(nullptr);
}

void EventLog::write(double seconds, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%12.6f] ", seconds);
    file_.write(stamp + text + "\n");
}

void EventLog::finish(const RunResult& result) {
    write(machine_.seconds(), "end: " + result.reason);
    file_.write("USART0 transmitted: " + machine_.board().usart0().transmitted() + "\n");
    file_.write("USART1 transmitted: " + machine_.board().usart1().transmitted() + "\n");
    file_.close();
}

} // namespace sim
