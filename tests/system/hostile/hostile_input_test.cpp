// Hostile streams on the serial line of the firmware image and of the image with the status
// rows: each run must end with the firmware waiting for more input, the user stack must stay well
// inside its 1024 bytes, the rows the page gives no line (0, 1, 2, 5, 14 and 19) must stay blank,
// and where the status rows are drawn each says no more than its label and its own words.
#include "tests/system/hostile/hostile_streams.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t user_stack_limit = 768;
constexpr int rows_without_a_line[] = {0, 1, 2, 5, 14, 19};

using system_test::HostileStream;
using system_test::user_stack_high_water;

struct Case {
    const char* image;
    const char* elf;
    HostileStream stream;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.image << " " << c.stream.name;
}

// Every stream, on the image named.
std::vector<Case> cases(const char* image, const char* elf) {
    std::vector<Case> all;
    for (const HostileStream& stream : system_test::hostile_streams())
        all.push_back({image, elf, stream});
    return all;
}

// What a status row may show, blanks aside: its label and what it is made of.
const std::regex status_rows[] = {
    std::regex("Fix : .* Sats :( .*)?"),
    std::regex("HDOP :( [0-9]+\\.[0-9]\\+? (ideal|excellent|good|moderate|fair|poor))?"),
    std::regex("Date :( (19[89][0-9]|20[0-7][0-9])-[01][0-9]-[0-3][0-9])?"),
    std::regex("(NO FIX)?"),
};
constexpr int status_row_numbers[] = {0, 1, 5, 14};

class HostileInput : public ::testing::TestWithParam<Case> {};

TEST_P(HostileInput, EndsInBounds) {
    SKIP_WITHOUT_FIRMWARE();
    if (!std::filesystem::is_regular_file(GetParam().elf)) GTEST_SKIP() << GetParam().elf;
    const bool status = std::string(GetParam().image) == "status";
    sim::Machine machine(GetParam().elf);
    const std::string& text = GetParam().stream.bytes;
    machine.connect_nmea({text.begin(), text.end()}, sim::Pace::poll);
    const sim::RunResult r = machine.run_for(600);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;

    const uint32_t stack = user_stack_high_water(machine);
    std::printf("user stack high-water mark: %u of %u bytes\n", stack,
                system_test::user_stack_size);
    EXPECT_LT(stack, user_stack_limit);

    const std::vector<std::string> screen = machine.screen_text();
    for (int row : rows_without_a_line) {
        if (status && row != 2 && row != 19) continue;
        EXPECT_EQ(screen[row], std::string(30, ' ')) << "row " << row << "\n"
                                                     << screen_dump(machine);
    }
    if (!status) return;
    for (size_t k = 0; k < std::size(status_row_numbers); ++k) {
        const std::string& row = screen[status_row_numbers[k]];
        const std::string shown = row.substr(0, row.find_last_not_of(' ') + 1);
        EXPECT_TRUE(std::regex_match(shown, status_rows[k]))
            << "row " << status_row_numbers[k] << "\n"
            << screen_dump(machine);
    }
}

std::string stream_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.stream.name;
}

INSTANTIATE_TEST_SUITE_P(Streams, HostileInput,
                         ::testing::ValuesIn(cases("default", GPS_FIRMWARE_ELF)), stream_name);
INSTANTIATE_TEST_SUITE_P(Status, HostileInput,
                         ::testing::ValuesIn(cases("status", GPS_STATUS_FIRMWARE_ELF)),
                         stream_name);

} // namespace
