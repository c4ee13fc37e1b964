// The scheduler: deterministic order of events and the time each one sees.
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
    auto event = [&](std::string name) { return [&, name] { fired.push_back({name, s.now()}); }; };
    s.at(30, event("c"));
    s.at(10, event("a1"));
    s.at(20, event("b"));
    s.at(10, event("a2"));
    auto cancelled = s.at(15, event("x"));
    s.at(10, event("a3"));
    s.cancel(cancelled);
    EXPECT_FALSE(s.pending(cancelled));
    s.advance_to(25);
    EXPECT_EQ(fired, (std::vector<Fired>{{"a1", 10}, {"a2", 10}, {"a3", 10}, {"b", 20}}));
    EXPECT_EQ(s.now(), 25u);
    EXPECT_EQ(s.next_due(), sim::Cycles{30});
}

TEST(Scheduler, RunsEventsScheduledByEventsWhenDue) {
    sim::Scheduler s;
    std::vector<Fired> fired;
    s.at(10, [&] {
        fired.push_back({"first", s.now()});
        s.after(5, [&] { fired.push_back({"chained", s.now()}); });
        s.at(3, [&] { fired.push_back({"in the past", s.now()}); });
        s.after(50, [&] { fired.push_back({"later", s.now()}); });
    });
    s.advance_to(20);
    EXPECT_EQ(fired, (std::vector<Fired>{{"first", 10}, {"in the past", 10}, {"chained", 15}}));
    s.advance_to(5);
    EXPECT_EQ(s.now(), 20u) << "time never goes back";
}

} // namespace
