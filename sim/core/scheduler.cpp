// Event queue of the virtual board, ordered by due cycle and then by scheduling order so that
// runs are deterministic.
#include "scheduler.h"

#include <algorithm>

namespace sim {

namespace {
// Heap order: the earliest event (then the first scheduled) on top.
template <typename E> bool later(const E& a, const E& b) {
    return a.when != b.when ? a.when > b.when : a.id > b.id;
}
} // namespace

std::string to_text(const EventName& name) {
    return std::string(name.source) + " " + name.what;
}

Scheduler::EventId Scheduler::at(Cycles when, EventName name, Callback callback) {
    EventId id = next_id_++;
    events_.push_back({std::max(when, now_), id, name, std::move(callback)});
    std::push_heap(events_.begin(), events_.end(), later<Event>);
    update_due();
    return id;
}

void Scheduler::cancel(EventId id) {
    auto it =
        std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    if (it == events_.end()) return;
    events_.erase(it);
    std::make_heap(events_.begin(), events_.end(), later<Event>);
    update_due();
}

bool Scheduler::pending(EventId id) const {
    return std::any_of(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
}

// Out of line: most accesses find nothing due.
void Scheduler::run_due(Cycles t) {
    while (!events_.empty() && events_.front().when <= t) {
        std::pop_heap(events_.begin(), events_.end(), later<Event>);
        Event e = std::move(events_.back());
        events_.pop_back();
        update_due();
        now_ = e.when;
        ++events_run_;
        e.callback();
    }
}

} // namespace sim
