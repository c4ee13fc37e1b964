// The image built with the second option set on the virtual board: receivers whose talker is not
// GP show their fix (and the board has no talker to explain), the time is shown at the image's
// own offset, and both images carry the record of their options. The image's options are read from
// that record.
#include "sim/machine/talker_tally.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string options_elf = GPS_OPTIONS_FIRMWARE_ELF;

// The NUL-terminated text at gps_build_options.
std::string build_options(const sim::Machine& machine) {
    const std::vector<uint8_t> bytes = machine.read(machine.symbol("gps_build_options"), 64);
    std::string text;
    for (size_t k = 0; k < bytes.size() && bytes[k] != 0; ++k)
        text += static_cast<char>(bytes[k]);
    return text;
}

// The offset in minutes from the record's "local-time=+HH:MM".
std::optional<int> recorded_offset(const std::string& record) {
    const size_t at = record.find("local-time=");
    char sign = 0;
    int hh = 0, mm = 0;
    if (at == std::string::npos ||
        std::sscanf(record.c_str() + at, "local-time=%c%2d:%2d", &sign, &hh, &mm) != 3)
        return std::nullopt;
    return (sign == '-' ? -1 : 1) * (hh * 60 + mm);
}

struct RecordCase {
    const char* name;
    std::string elf;
    std::string record;
};

void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class BuildOptionsRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(BuildOptionsRecord, NamesTheOptions) {
    if (!std::filesystem::is_regular_file(GetParam().elf)) GTEST_SKIP() << GetParam().elf;
    const sim::Machine machine(GetParam().elf);
    EXPECT_EQ(build_options(machine), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(Images, BuildOptionsRecord,
                         ::testing::Values(RecordCase{"default", system_test::firmware_elf(),
                                                      "talkers=GP local-time=+03:30"},
                                           RecordCase{"second", options_elf, OPTIONS_RECORD},
                                           RecordCase{"status", GPS_STATUS_FIRMWARE_ELF,
                                                      "talkers=GP local-time=+03:30 page=status"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a sample's last batch must show: the start of the raw RMC sentence as received, the
// UTC time of its last epoch, and the rows that come from each of the three sentence types.
struct TalkerSample {
    const char* name;
    const char* sample;
    const char* rmc_start; // text row 3, the first 29 cells
    int utc_hh, utc_mm, utc_ss;
    const char* latitude; // row 8, from RMC
    const char* height;   // row 12, from GGA
    const char* speed;    // row 15, from VTG
};

void PrintTo(const TalkerSample& s, std::ostream* out) {
    *out << s.sample;
}

class Samples : public ::testing::TestWithParam<TalkerSample> {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_regular_file(options_elf)) GTEST_SKIP() << options_elf;
        machine_.emplace(options_elf);
        if (build_options(*machine_).rfind("talkers=any ", 0) != 0)
            GTEST_SKIP() << "the second image is not built GPS_TALKERS=any";
    }
    sim::Machine& machine() { return *machine_; }

  private:
    std::optional<sim::Machine> machine_;
};

TEST_P(Samples, ShowAFixAtLocalTime) {
    const TalkerSample& s = GetParam();
    const std::optional<int> offset = recorded_offset(build_options(machine()));
    ASSERT_TRUE(offset) << build_options(machine());
    sim::TalkerTally tally;
    machine().subscribe_log([&](const sim::Event& e) { tally.count(e); });
    machine().connect_nmea(system_test::sample(s.sample), sim::Pace::poll);
    const sim::RunResult r = machine().run_for(180);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    EXPECT_EQ(tally.explanation(machine().build_options()), "")
        << "an image that shows every talker has nothing to explain";

    const int local = ((s.utc_hh * 60 + s.utc_mm + *offset) % 1440 + 1440) % 1440;
    char time[16];
    std::snprintf(time, sizeof time, "%2d:%2d:%2d", local / 60, local % 60, s.utc_ss);
    const std::vector<std::string> rows = machine().screen_text();
    const auto starts = [&](int row, const std::string& text) {
        EXPECT_EQ(rows[row].substr(0, text.size()), text) << "row " << row << "\n"
                                                          << screen_dump(machine());
    };
    starts(3, s.rmc_start);
    starts(7, time);
    starts(8, s.latitude);
    starts(12, s.height);
    starts(15, s.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, Samples,
    ::testing::Values(TalkerSample{"gn_only", "gn-only.nmea", "$GNRMC,050019.00,A,4042.8593,", 5, 0,
                                   19, "Latitude Degree : N  40", "Height above Sea :    10.7",
                                   "Speed(km/h) :   35.5   K"},
                      TalkerSample{"mixed_gp_gn", "mixed-talkers.nmea",
                                   "$GPRMC,171424.00,A,4152.7293,", 17, 14, 24,
                                   "Latitude Degree : N  41", "Height above Sea :   182.5",
                                   "Speed(km/h) :   36.3   K"},
                      TalkerSample{"talker_in", "talker-in.nmea", "$INRMC,000009.00,A,4438.9293,",
                                   0, 0, 9, "Latitude Degree : N  44", "Height above Sea :     5.0",
                                   "Speed(km/h) :   36.3   K"}),
    [](const auto& info) { return std::string(info.param.name); });

class DefaultImage : public FirmwareTest {};

TEST_F(DefaultImage, ShowsNothingFromAReceiverThatSendsOnlyGn) {
    machine().connect_nmea(system_test::sample("gn-only.nmea"), sim::Pace::poll);
    const sim::RunResult r = machine().run_for(180);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    for (const std::string& row : machine().screen_text())
        EXPECT_EQ(row, std::string(row.size(), ' ')) << screen_dump(machine());
}

} // namespace
