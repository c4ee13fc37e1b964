// Events as values and their log sentences: each kind's text with its value and detail in
// place, and equality that ignores the time stamp.
#include "sim/core/event.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sim {
// Readable test names and failure messages.
void PrintTo(const Event& e, std::ostream* out) {
    *out << to_text(e) << " @" << e.time;
}
} // namespace sim

namespace {

using sim::Event;
using sim::EventWhat;

struct SentenceCase {
    const char* name;
    Event event;
    const char* text;
};

void PrintTo(const SentenceCase& c, std::ostream* out) {
    *out << c.name;
}

class EventText : public testing::TestWithParam<SentenceCase> {};

TEST_P(EventText, FillsTheSentence) {
    EXPECT_EQ(sim::to_text(GetParam().event), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EventText,
    testing::Values(SentenceCase{"plain", {"LCD", EventWhat::lcd_display_on}, "LCD: display on"},
                    SentenceCase{"value",
                                 {"PMC", EventWhat::pll_locked, 95846400},
                                 "PMC: PLL locked at 95846400 Hz"},
                    SentenceCase{"value_and_detail",
                                 {"PMC", EventWhat::master_clock_changed, 16384, "slow clock"},
                                 "PMC: master clock 16384 Hz from the slow clock"},
                    SentenceCase{"detail_first",
                                 {"WDT", EventWhat::watchdog_reset, 0, "counter underflow"},
                                 "WDT: counter underflow: watchdog reset"},
                    SentenceCase{"value_inside",
                                 {"PIOB", EventWhat::pin_undefined, 7},
                                 "PIOB: pin 7 is not driven and has no pull-up; it reads 0"},
                    SentenceCase{"value_last",
                                 {"USART0", EventWhat::overrun, 2},
                                 "USART0: characters lost to overrun: 2"},
                    SentenceCase{"quoted_line",
                                 {"USART0", EventWhat::line_received, 1, "$G~\"\\\x01\xff*4A\r\n"},
                                 "USART0: received \"$G~\\\"\\\\\\x01\\xff*4A\\r\\n\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Event, EqualsAnotherOfTheSameReportAtAnyTime) {
    Event a{"PMC", EventWhat::pll_locked, 95846400, {}, 0.004};
    Event later = a;
    later.time = 1.0;
    EXPECT_EQ(a, later);
    for (Event other : {Event{"PMC", EventWhat::pll_locked, 1},
                        Event{"PMC", EventWhat::oscillator_stable, 95846400},
                        Event{"WDT", EventWhat::pll_locked, 95846400},
                        Event{"PMC", EventWhat::pll_locked, 95846400, "x"}})
        EXPECT_NE(a, other) << sim::to_text(other);
}

} // namespace
