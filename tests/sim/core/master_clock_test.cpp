// The time base: cycles to seconds across clock changes, and spans that do not fit the count.
#include "sim/core/master_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr sim::Cycles never = std::numeric_limits<sim::Cycles>::max();

TEST(MasterClock, IntegratesSecondsAcrossAClockChange) {
    sim::Scheduler s;
    sim::MasterClock clock(s);
    s.advance_to(32768);
    clock.change(1'000'000);
    s.advance_to(32768 + 500'000);
    EXPECT_DOUBLE_EQ(clock.seconds(), 1.5);
    EXPECT_EQ(clock.cycles_after_seconds(0.25), 32768u + 500'000u + 250'000u);
}

// The cycle of a time to come is the same from wherever it is asked on the way, at a clock whose
// cycle is no whole number of nanoseconds; a time gone by is now.
TEST(MasterClock, PutsATimeAtOneCycleFromAnywhereBeforeIt) {
    sim::Scheduler s;
    sim::MasterClock clock(s);
    s.advance_to(32768);
    clock.change(47'923'200);
    const sim::Cycles at = clock.cycle_at_seconds(900.0);
    EXPECT_EQ(at, 32768u + 43'130'880'000u - 47'923'200u);
    for (sim::Cycles step = 1; step < at - s.now(); step = step * 3 + 7919) {
        s.advance_to(s.now() + step);
        ASSERT_EQ(clock.cycle_at_seconds(900.0), at) << "asked at cycle " << s.now();
    }
    s.advance_to(at + 5);
    EXPECT_EQ(clock.cycle_at_seconds(900.0), at + 5);
}

struct Span {
    const char* name;
    double seconds;
    sim::Cycles expected; // after 1000 cycles at 48 MHz
};

class ClockSpan : public testing::TestWithParam<Span> {};

TEST_P(ClockSpan, SaturatesNeverWraps) {
    sim::Scheduler s;
    sim::MasterClock clock(s);
    clock.change(48'000'000);
    s.advance_to(1000);
    EXPECT_EQ(clock.cycles_after_seconds(GetParam().seconds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, ClockSpan,
    testing::Values(Span{"OneSecond", 1.0, 1000 + 48'000'000},
                    Span{"Billion", 1e9, 1000 + 48'000'000ull * 1'000'000'000ull},
                    Span{"BeyondTheCount", 1e300, never}, Span{"Infinity", INFINITY, never},
                    Span{"NotANumber", NAN, 1000}, Span{"Negative", -1.0, 1000},
                    Span{"BelowTheTop", 3.8e11, 1000 + 18'240'000'000'000'000'000ull},
                    Span{"AboveTheTop", 3.9e11, never}),
    [](const testing::TestParamInfo<Span>& info) { return std::string(info.param.name); });

} // namespace
