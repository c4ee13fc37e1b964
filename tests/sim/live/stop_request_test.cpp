// Ctrl-C and SIGTERM as a stop request: the first asks and the process lives on, the second
// Ctrl-C ends it, and the handlers from before come back afterwards.
#include "sim/live/stop_request.h"

#include <csignal>
#include <gtest/gtest.h>

namespace sim {
namespace {

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, AsksForAStopAndTheProcessRunsOn) {
    StopRequest stop;
    EXPECT_FALSE(stop.requested());
    std::raise(GetParam());
    EXPECT_TRUE(stop.requested());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM));

TEST(StopRequest, ASecondCtrlCEndsTheProcess) {
    EXPECT_EXIT(
        {
            StopRequest stop;
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

void previous_handler(int) {}

TEST(StopRequest, PutsTheHandlersFromBeforeBack) {
    struct sigaction mine {
    }, now{};
    mine.sa_handler = previous_handler;
    sigaction(SIGINT, &mine, nullptr);
    { StopRequest stop; }
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, previous_handler);
    signal(SIGINT, SIG_DFL);
}

TEST(StopRequest, TheCloseButtonStopsTheRunAsCtrlCDoes) {
    StopRequest stop;
    stop.request();
    EXPECT_TRUE(stop.requested());
    EXPECT_THROW(StopRequest(), std::logic_error) << "two requests would fight over the handler";
}

} // namespace
} // namespace sim
