// The virtual board's one notion of time: master-clock cycles since reset, and a queue of
// device events (a UART character arriving, the PLL locking, the watchdog expiring) due at
// given cycles. The CPU runs until the next event is due; nothing else slices execution.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Cycles = uint64_t;

// Whose an event is and what it does, for people: "USART0" "receive frame". Both are static
// strings, kept by pointer, so that naming an event costs nothing on the way.
struct EventName {
    const char* source;
    const char* what;
};
// "USART0 receive frame"
std::string to_text(const EventName& name);

class Scheduler {
  public:
    using Callback = std::function<void()>;
    using EventId = uint64_t;

    Cycles now() const { return now_; }

    // Events due at the same cycle run in the order they were scheduled.
    EventId at(Cycles when, EventName name, Callback callback);
    EventId after(Cycles delay, EventName name, Callback callback) {
        return at(now_ + delay, name, std::move(callback));
    }
    void cancel(EventId id);
    bool pending(EventId id) const;

    // The cycle no event is due before.
    static constexpr Cycles never = std::numeric_limits<Cycles>::max();

    std::optional<Cycles> next_due() const {
        if (events_.empty()) return std::nullopt;
        return events_.front().when;
    }
    // The cycle at which the first event is due (never for none), kept as the queue changes:
    // the CPU compares it with its count before every block, and brings time forward before
    // every peripheral access (advance_to).
    Cycles due() const { return due_; }

    // Events run so far: whoever looks twice can tell whether any ran in between.
    uint64_t events_run() const { return events_run_; }

    // The event due first, with its name (a stalled run or a debugger says what it waits for).
    struct Due {
        Cycles when;
        EventName name;
    };
    std::optional<Due> next() const {
        if (events_.empty()) return std::nullopt;
        return Due{events_.front().when, events_.front().name};
    }

    // Moves time forward to t (never backwards), running every event due at or before t,
    // each with now() at its own due cycle.
    void advance_to(Cycles t) {
        if (due_ <= t) run_due(t);
        if (now_ < t) now_ = t;
    }

  private:
    void run_due(Cycles t);
    void update_due() { due_ = events_.empty() ? never : events_.front().when; }

    struct Event {
        Cycles when;
        EventId id;
        EventName name;
        Callback callback;
    };
    std::vector<Event> events_; // min-heap on (when, id)
    Cycles now_ = 0;
    Cycles due_ = never; // events_.front().when, never when empty
    EventId next_id_ = 1;
    uint64_t events_run_ = 0;
};

} // namespace sim
