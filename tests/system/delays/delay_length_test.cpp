// How long the busy-wait delays last at 47.9232 MHz from flash with one wait state: at least
// what they are asked for and at most 10 % (or one counting pass) more, for a table of lengths
// on the delay probe image; the real firmware's splash and the LCD's power-up waits.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint64_t mck_hz = 47923200;
constexpr uint64_t cycles_per_pass = 14; // ADD, two no-ops, CMP, a taken branch, from flash
// A call's own cycles, which no length can take away: the entry (literal loads, the division
// by a constant as a long multiply, the push) and the return, about 75 cycles from flash.
// Against a microsecond (48 cycles) they count; the upper bound allows them on top.
constexpr uint64_t call_cycles = 80;

struct Call {
    uint32_t asked; // r0: the units asked for
    double seconds; // entry to return
};

// Every call of `function` within max_seconds of emulated time, timed from its entry to its
// return.
std::vector<Call> time_calls(sim::Machine& machine, const std::string& function,
                             double max_seconds) {
    std::vector<Call> calls;
    const uint32_t entry = machine.symbol(function);
    for (;;) {
        sim::RunResult r = machine.run_to_address(entry, max_seconds - machine.seconds());
        if (r.end != sim::RunResult::End::reached) break;
        const uint32_t asked = machine.reg(sim::Reg::r0), back = machine.reg(sim::Reg::lr);
        const uint64_t start = machine.cycles();
        EXPECT_EQ(machine.master_clock_hz(), mck_hz);
        EXPECT_EQ(machine.flash_wait_states(), 1u);
        r = machine.run_to_address(back, max_seconds - machine.seconds());
        if (r.end != sim::RunResult::End::reached) break;
        calls.push_back({asked, static_cast<double>(machine.cycles() - start) / mck_hz});
    }
    return calls;
}

struct Unit {
    const char* function;
    double seconds;
    size_t calls; // lengths in the probe's table
};

void PrintTo(const Unit& u, std::ostream* os) {
    *os << u.function;
}

class Delays : public testing::TestWithParam<Unit> {};

TEST_P(Delays, LastAtLeastWhatIsAsked) {
    if (!std::filesystem::exists(GPS_DELAY_PROBE_ELF))
        GTEST_SKIP() << "no delay probe at " << GPS_DELAY_PROBE_ELF;
    sim::Machine machine(GPS_DELAY_PROBE_ELF);
    const Unit& unit = GetParam();
    const std::vector<Call> calls = time_calls(machine, unit.function, 10);
    ASSERT_EQ(calls.size(), unit.calls);
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(unit.function) + " of " + std::to_string(c.asked));
        const double asked = c.asked * unit.seconds;
        const double pass = static_cast<double>(cycles_per_pass) / mck_hz;
        const double call = static_cast<double>(call_cycles) / mck_hz;
        EXPECT_GE(c.seconds, asked);
        EXPECT_LE(c.seconds, std::max(1.1 * asked, asked + pass) + call);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, Delays,
                         testing::Values(Unit{"delay_ms(unsigned long)", 1e-3, 11},
                                         Unit{"delay_us(unsigned long)", 1e-6, 11}),
                         [](const auto& info) {
                             return std::string(info.param.seconds == 1e-3 ? "Milliseconds"
                                                                           : "Microseconds");
                         });

// The real firmware: every delay_ms before the page loop (the LCD's reset pulse and power-up
// waits, then the splash) lasts at least what it asks.
class FirmwareDelays : public FirmwareTest {};

TEST_F(FirmwareDelays, LcdPowerUpWaitsTakeAtLeastTheirSum) {
    std::vector<Call> calls = time_calls(machine(), "delay_ms(unsigned long)", 10);
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.back().asked, 2000u) << "the splash comes last";
    calls.pop_back();
    ASSERT_GE(calls.size(), 7u) << "the reset pulse and the power-up steps";
    double asked = 0, lasted = 0;
    for (const Call& c : calls) {
        EXPECT_GE(c.seconds, c.asked * 1e-3) << "delay_ms(" << c.asked << ")";
        asked += c.asked * 1e-3;
        lasted += c.seconds;
    }
    EXPECT_GE(lasted, asked);
    EXPECT_LE(lasted, 1.1 * asked);
}

TEST_F(FirmwareDelays, TheSplashLastsTwoToTwoPointTwoSeconds) {
    // From the splash line's last glyph (the call of delay_ms(2000) follows it) to the fill
    // that paints it over.
    const uint32_t delay = machine().symbol("delay_ms(unsigned long)");
    do {
        ASSERT_EQ(machine().run_to_address(delay, 10).end, sim::RunResult::End::reached);
    } while (machine().reg(sim::Reg::r0) != 2000);
    const double shown = machine().seconds();
    ASSERT_EQ(machine().run_to("tftlcd_fill(int)", 10).end, sim::RunResult::End::reached);
    EXPECT_GE(machine().seconds() - shown, 2.0);
    EXPECT_LE(machine().seconds() - shown, 2.2);
}

} // namespace
