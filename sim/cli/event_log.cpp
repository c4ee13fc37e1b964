// Log lines: "[    1.234567] USART0: received "$GPGGA,...\r\n"".
#include "sim/cli/event_log.h"

#include <cstdio>

namespace sim {

EventLog::EventLog(const std::string& path, Machine& machine)
    : machine_(machine), file_(path, "the log"),
      subscription_(machine.subscribe_log([this](const Event& e) { write(e.time, to_text(e)); })) {
    for (Transmitted& t : transmitted_) {
        t.scratch.reset(std::tmpfile());
        if (!t.scratch) throw SimError(path + ": no scratch file for the serial output");
    }
}

EventLog::~EventLog() {
    machine_.unsubscribe_log(subscription_);
}

void EventLog::write(double seconds, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%12.6f] ", seconds);
    file_.write(stamp + text + "\n");
}

void EventLog::take_transmitted() {
    for (Transmitted& t : transmitted_) {
        const SerialPort port = machine_.serial(t.port);
        const std::string_view fresh = port.transmitted_since(t.taken);
        // Called inside the run: a failure shows at the end.
        if (std::fwrite(fresh.data(), 1, fresh.size(), t.scratch.get()) != fresh.size())
            scratch_failed_ = true;
        t.taken = port.transmitted_count();
    }
}

void EventLog::finish(const RunResult& result) {
    take_transmitted();
    if (scratch_failed_) throw SimError("the log's scratch file: cannot keep the serial output");
    write(machine_.seconds(), "end: " + result.reason);
    for (Transmitted& t : transmitted_) {
        file_.write(std::string(t.port) + " transmitted: ");
        std::rewind(t.scratch.get());
        char chunk[4096];
        while (const size_t n = std::fread(chunk, 1, sizeof chunk, t.scratch.get()))
            file_.write({chunk, n});
        file_.write("\n");
    }
    file_.close();
}

} // namespace sim
