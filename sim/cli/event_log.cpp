// Log lines: "[    1.234567] USART0: received "$GPGGA,...\r\n"".
#include "sim/cli/event_log.h"

#include <cstdio>

namespace sim {

EventLog::EventLog(const std::string& path, Machine& machine)
    : machine_(machine), file_(path, "the log"),
      subscription_(machine.subscribe_log([this](const Event& e) { write(e.time, to_text(e)); })) {}

EventLog::~EventLog() {
    machine_.unsubscribe_log(subscription_);
}

void EventLog::write(double seconds, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%12.6f] ", seconds);
    file_.write(stamp + text + "\n");
}

void EventLog::finish(const RunResult& result) {
    write(machine_.seconds(), "end: " + result.reason);
    for (const char* port : {"USART0", "USART1"})
        file_.write(std::string(port) + " transmitted: " + machine_.serial(port).transmitted() +
                    "\n");
    file_.close();
}

} // namespace sim
