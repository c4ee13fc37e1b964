// The real firmware with a receiver's stream: the same run gives the same cycles and screen
// however it is sliced (live-view stops) and whether polls are skipped or run.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Start-up, splash and the first pages: long enough for several batches, short enough to run
// the polls instruction by instruction too.
constexpr double run_s = 5;

struct Outcome {
    uint64_t cycles;
    uint64_t lost;
    std::vector<std::string> screen;
};

enum class Slicing { plain, with_live_view, polls_run };

Outcome run(Slicing slicing) {
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    if (slicing == Slicing::with_live_view) machine.set_progress([] {}, 0.001);
    if (slicing == Slicing::polls_run) machine.set_poll_skip(false);
    const sim::RunResult r = machine.run_for(run_s);
    EXPECT_EQ(r.end, sim::RunResult::End::time_limit) << r.reason;
    return {machine.cycles(), machine.nmea()->lost(), machine.screen_text()};
}

TEST(Determinism, SlicingTheRunKeepsCyclesAndScreen) {
    SKIP_WITHOUT_FIRMWARE();
    const Outcome plain = run(Slicing::plain);
    const Outcome again = run(Slicing::plain);
    const Outcome sliced = run(Slicing::with_live_view);
    EXPECT_EQ(again.cycles, plain.cycles);
    EXPECT_EQ(sliced.cycles, plain.cycles);
    EXPECT_EQ(sliced.screen, plain.screen);
    EXPECT_EQ(sliced.lost, plain.lost);
    EXPECT_NE(plain.screen[7], std::string(30, ' ')) << "the page is up";
}

TEST(Determinism, SkippingPollsShowsTheSamePageAsRunning) {
    SKIP_WITHOUT_FIRMWARE();
    const Outcome skipped = run(Slicing::plain);
    const Outcome polled = run(Slicing::polls_run);
    EXPECT_EQ(polled.screen, skipped.screen);
    EXPECT_EQ(polled.lost, skipped.lost);
}

} // namespace
