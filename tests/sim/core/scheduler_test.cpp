// The scheduler: deterministic order of events, the time each one sees, and the name of the
// event due next.
#include "sim/core/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Fired {
    std::string name;
    sim::Cycles at;
    bool operator==(const Fired&) const = default;
};

TEST(Scheduler, RunsEventsByDueCycleThenBySchedulingOrder) {
    sim::Scheduler s;
    std::vector<Fired> fired;
    auto event = [&](const char* name) { return [&, name] { fired.push_back({name, s.now()}); }; };
    auto at = [&](sim::Cycles when, const char* name) {
        return s.at(when, {"test", name}, event(name));
    };
    at(30, "c");
    auto cancelled_first = at(5, "x0");
    at(10, "a1");
    at(20, "b");
    at(10, "a2");
    auto cancelled = at(15, "x");
    at(10, "a3");
    s.cancel(cancelled);
    s.cancel(cancelled_first);
    EXPECT_FALSE(s.pending(cancelled));
    const auto named = [&] { return s.next() ? to_text(s.next()->name) : std::string("none"); };
    EXPECT_EQ(named(), "test a1") << "the name goes with its event through the heap";
    s.advance_to(25);
    EXPECT_EQ(fired, (std::vector<Fired>{{"a1", 10}, {"a2", 10}, {"a3", 10}, {"b", 20}}));
    EXPECT_EQ(s.now(), 25u);
    EXPECT_EQ(s.next_due(), sim::Cycles{30});
    EXPECT_EQ(named(), "test c");
    EXPECT_EQ(s.next()->when, sim::Cycles{30});
    s.advance_to(30);
    EXPECT_EQ(named(), "none");
}

TEST(Scheduler, RunsEventsScheduledByEventsWhenDue) {
    sim::Scheduler s;
    std::vector<Fired> fired;
    const sim::EventName name{"test", "event"};
    s.at(10, name, [&] {
        fired.push_back({"first", s.now()});
        s.after(5, name, [&] { fired.push_back({"chained", s.now()}); });
        s.at(3, name, [&] { fired.push_back({"in the past", s.now()}); });
        s.after(50, name, [&] { fired.push_back({"later", s.now()}); });
    });
    s.advance_to(20);
    EXPECT_EQ(fired, (std::vector<Fired>{{"first", 10}, {"in the past", 10}, {"chained", 15}}));
    s.advance_to(5);
    EXPECT_EQ(s.now(), 20u) << "time never goes back";
}

} // namespace
