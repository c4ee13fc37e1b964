// Hostile streams on the serial line of the firmware image: each run must end with the firmware
// waiting for more input, the user stack must stay well inside its 1024 bytes, and the rows the
// page gives no line (0, 1, 2, 5, 14 and 19) must stay blank.
#include "tests/system/hostile/hostile_streams.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

constexpr uint32_t user_stack_limit = 768;
constexpr int rows_without_a_line[] = {0, 1, 2, 5, 14, 19};

using system_test::HostileStream;
using system_test::user_stack_high_water;

class HostileInput : public FirmwareTest, public ::testing::WithParamInterface<HostileStream> {};

TEST_P(HostileInput, EndsInBounds) {
    const std::string& text = GetParam().bytes;
    machine().connect_nmea({text.begin(), text.end()}, sim::Pace::poll);
    const sim::RunResult r = machine().run_for(600);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;

    const uint32_t stack = user_stack_high_water(machine());
    std::printf("user stack high-water mark: %u of %u bytes\n", stack,
                system_test::user_stack_size);
    EXPECT_LT(stack, user_stack_limit);

    const std::vector<std::string> screen = machine().screen_text();
    for (int row : rows_without_a_line)
        EXPECT_EQ(screen[row], std::string(30, ' ')) << "row " << row << "\n"
                                                     << screen_dump(machine());
}

INSTANTIATE_TEST_SUITE_P(Streams, HostileInput, ::testing::ValuesIn(system_test::hostile_streams()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
