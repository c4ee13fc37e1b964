// The pacer on a clock the test moves: it never lets emulated time run ahead of wall time x
// speed at a boundary, asks for exactly the sleep that closes the gap, and measures lag.
#include "sim/live/pacer.h"

#include <gtest/gtest.h>
#include <vector>

namespace sim {
namespace {

using namespace std::chrono_literals;

// Time moves only when the test advances it or the pacer sleeps.
class FakeClock final : public WallClock {
  public:
    time_point now() override { return t_; }
    void sleep_until(time_point t) override {
        sleeps.push_back(t - start);
        if (t > t_) t_ = t;
    }
    void advance(std::chrono::nanoseconds d) { t_ += d; }
    const time_point start{std::chrono::seconds(1000)};
    std::vector<std::chrono::nanoseconds> sleeps;

  private:
    time_point t_ = start;
};

double seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

struct Step {
    std::chrono::milliseconds host_work; // wall time the slice took to emulate
    double reached;                      // emulated seconds at its end
};

struct PaceCase {
    const char* name;
    double speed;
    std::vector<Step> steps;
};

class APacer : public ::testing::TestWithParam<PaceCase> {};

TEST_P(APacer, NeverRunsAhead) {
    FakeClock clock;
    Pacer pacer(GetParam().speed, clock);
    for (const Step& s : GetParam().steps) {
        clock.advance(s.host_work);
        const auto before = clock.now();
        pacer.reached(s.reached);
        const double wall = seconds(clock.now() - clock.start);
        EXPECT_GE(wall * GetParam().speed + 1e-9, s.reached) << "ahead after " << s.reached;
        if (clock.now() > before) { // it slept: only as far as needed
            EXPECT_NEAR(wall * GetParam().speed, s.reached, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slices, APacer,
    ::testing::Values(PaceCase{"real_time_fast_host", 1.0, {{1ms, 0.01}, {2ms, 0.02}, {0ms, 0.5}}},
                      PaceCase{"ten_times", 10.0, {{5ms, 0.1}, {50ms, 0.2}, {1ms, 1.0}}},
                      PaceCase{"half_speed_slow_host", 0.5, {{30ms, 0.01}, {10ms, 0.02}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pacer, SleepsUntilTheWallTimeOfTheEmulatedTime) {
    FakeClock clock;
    Pacer pacer(2.0, clock);
    clock.advance(100ms);
    pacer.reached(1.0); // 1 emulated second at 2x is due 500 ms after the start
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 500ms);
    EXPECT_EQ(pacer.current_lag(), 0);
}

TEST(Pacer, WhenBehindRunsOnAndReportsTheLag) {
    FakeClock clock;
    Pacer pacer(1.0, clock);
    clock.advance(40ms);
    pacer.reached(0.010); // 30 ms behind
    EXPECT_NEAR(pacer.current_lag(), 0.030, 1e-9);
    clock.advance(5ms);
    pacer.reached(0.040); // 5 ms behind: catching up
    EXPECT_NEAR(pacer.current_lag(), 0.005, 1e-9);
    EXPECT_NEAR(pacer.worst_lag(), 0.030, 1e-9);
    pacer.reached(0.100); // ahead again
    EXPECT_EQ(pacer.current_lag(), 0);
    EXPECT_NEAR(pacer.worst_lag(), 0.030, 1e-9);
    EXPECT_EQ(clock.sleeps.size(), 1u) << "slept while behind";
}

// A slow speed must not put the run to sleep for longer than the caller allows: it comes back
// to look at Ctrl-C and the page's requests, and sleeps the rest on later calls.
TEST(Pacer, ASleepIsCutAtWhatTheCallerAllows) {
    FakeClock clock;
    Pacer pacer(Pacer::min_speed, clock);
    EXPECT_FALSE(pacer.reached(0.001, 50ms)); // due a wall second after the start
    EXPECT_EQ(clock.sleeps, std::vector<std::chrono::nanoseconds>{50ms});
    while (!pacer.reached(0.001, 50ms))
        ASSERT_LT(clock.sleeps.size(), 100u);
    EXPECT_EQ(clock.sleeps.size(), 20u);
    EXPECT_EQ(clock.now() - clock.start, 1s) << "the sleeps add up to the whole wait, no more";
    EXPECT_EQ(pacer.current_lag(), 0);
}

TEST(Pacer, WithoutASpeedNeverWaits) {
    FakeClock clock;
    Pacer pacer(std::nullopt, clock);
    for (double t : {1.0, 100.0, 1e6})
        pacer.reached(t);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(pacer.worst_lag(), 0);
}

TEST(Pacer, RefusesSpeedsOutsideItsRange) {
    FakeClock clock;
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 1e-300, 1e300})
        EXPECT_THROW(Pacer(bad, clock), std::invalid_argument) << bad;
}

} // namespace
} // namespace sim
