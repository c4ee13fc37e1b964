// Faults of USART0's RX line with the real firmware: bit errors and a sender off its baud rate
// give the same run again with the same seed, and the event log counts the framing errors
// that the receiver saw.
#include "tests/system/support/system_test.h"

#include <string>
#include <vector>

namespace {

struct LineRun {
    std::vector<double> framing_error_times;
    uint64_t last_count = 0; // the value of the last framing-error event
    uint64_t framing_errors = 0;
    uint64_t cycles = 0;
    std::vector<std::string> screen;
};

// Poll pace to the end of the sample: the run ends once the firmware waits for ever.
LineRun run_with(sim::Pace pace, sim::LineFaults faults, double seconds = 120) {
    sim::Machine machine(system_test::firmware_elf());
    LineRun r;
    machine.subscribe_log([&r](const sim::Event& e) {
        if (e.what != sim::EventWhat::framing_error) return;
        r.framing_error_times.push_back(e.time);
        r.last_count = e.value;
    });
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), pace, false, faults);
    const sim::RunResult result = machine.run_for(seconds);
    EXPECT_FALSE(result.faulted()) << result.reason;
    r.framing_errors = machine.serial("USART0").framing_errors();
    r.cycles = machine.cycles();
    r.screen = machine.screen_text();
    return r;
}

TEST(NoisyLine, IsTheSameRunForTheSameSeed) {
    SKIP_WITHOUT_FIRMWARE();
    const sim::LineFaults noise{.bit_error_rate = 2e-3, .seed = 5};
    const LineRun a = run_with(sim::Pace::poll, noise);
    const LineRun b = run_with(sim::Pace::poll, noise);
    ASSERT_FALSE(a.framing_error_times.empty()) << "noise this strong breaks some stop bits";
    EXPECT_EQ(a.framing_error_times, b.framing_error_times);
    EXPECT_EQ(a.cycles, b.cycles);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.last_count, a.framing_errors) << "the log counts every framing error";
    EXPECT_EQ(a.framing_error_times.size(), a.framing_errors);

    const LineRun other = run_with(sim::Pace::poll, {.bit_error_rate = 2e-3, .seed = 6});
    EXPECT_NE(other.framing_error_times, a.framing_error_times);
}

struct BaudCase {
    const char* what;
    double percent;
    bool framing_errors;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.what;
}

class OffRate : public testing::TestWithParam<BaudCase> {};

// The receiver samples the stop bit 9.5 of its own bit times after the start edge: a sender
// 3 % off puts that sample 9.2 or 9.8 of the sender's bits in, still in the stop bit; 7 % fast
// puts it at 10.2, in the next character's start bit (each next character starts at the
// firmware's next poll, right after the one before).
TEST_P(OffRate, BreaksFramesPastMargin) {
    SKIP_WITHOUT_FIRMWARE();
    const LineRun clean = run_with(sim::Pace::poll, {});
    const LineRun off = run_with(sim::Pace::poll, {.baud_error_percent = GetParam().percent});
    EXPECT_EQ(clean.framing_errors, 0u);
    if (GetParam().framing_errors) {
        EXPECT_GT(off.framing_errors, 0u);
        EXPECT_EQ(off.last_count, off.framing_errors);
        EXPECT_NE(off.screen, clean.screen) << "garbled characters change the page";
    } else {
        EXPECT_EQ(off.framing_errors, 0u);
        EXPECT_EQ(off.screen, clean.screen);
    }
}

INSTANTIATE_TEST_SUITE_P(Line, OffRate,
                         testing::Values(BaudCase{"ThreePercentFast", 3, false},
                                         BaudCase{"ThreePercentSlow", -3, false},
                                         BaudCase{"SevenPercentFast", 7, true}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
