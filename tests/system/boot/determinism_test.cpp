// The real firmware with a receiver's stream: the same run gives the same cycles and screen
// however it is sliced (live-view stops, or runs of its own as the front ends' loop makes them)
// and whether polls are skipped or run.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

struct Stamped {
    uint64_t cycles;
    std::vector<std::string> log; // each event with its time to the nanosecond
};

// A poll-paced stream played to its end, in runs of `run_s` each (one run when 0); each
// character arrives only when the firmware polls for it, so the page's stamps follow every
// cycle of its polls.
Stamped play_poll_paced(double run_s) {
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("month-end-1hz.nmea"), sim::Pace::poll);
    Stamped out{0, {}};
    machine.subscribe_log([&out](const sim::Event& e) {
        char time[32];
        std::snprintf(time, sizeof time, "%.9f ", e.time);
        out.log.push_back(time + sim::to_text(e));
    });
    constexpr double limit_s = 60;
    sim::RunResult r{sim::RunResult::End::time_limit};
    while (r.end == sim::RunResult::End::time_limit && machine.seconds() < limit_s)
        r = machine.run_for(run_s > 0 ? run_s : limit_s);
    EXPECT_EQ(r.end, sim::RunResult::End::waits_for_ever) << "the stream is used up";
    out.cycles = machine.cycles();
    return out;
}

// A run that ends while the firmware polls, a few cycles before the character it waits for
// has arrived, is taken up by the next run as if it had not ended there: the unpaced slices
// of the front ends' loop (20 ms) end so in this stream.
TEST(Determinism, RunEndsInAPollMoveNoStampAtPollPace) {
    SKIP_WITHOUT_FIRMWARE();
    const Stamped whole = play_poll_paced(0);
    const Stamped sliced = play_poll_paced(0.02);
    EXPECT_EQ(sliced.cycles, whole.cycles);
    const auto [w, s] =
        std::mismatch(whole.log.begin(), whole.log.end(), sliced.log.begin(), sliced.log.end());
    EXPECT_TRUE(w == whole.log.end() && s == sliced.log.end())
        << "first difference, whole: " << (w == whole.log.end() ? "(end)" : *w)
        << "\nsliced: " << (s == sliced.log.end() ? "(end)" : *s);
    EXPECT_GT(whole.log.size(), 100u) << "the stream's sentences and pages are in the log";
}

TEST(Determinism, SkippingPollsShowsTheSamePageAsRunning) {
    SKIP_WITHOUT_FIRMWARE();
    const Outcome skipped = run(Slicing::plain);
    const Outcome polled = run(Slicing::polls_run);
    EXPECT_EQ(polled.screen, skipped.screen);
    EXPECT_EQ(polled.lost, skipped.lost);
}

} // namespace
