// The receive images (DMA ring, stale row, both) on every NMEA sample of data/: at poll pace
// each draws the default image's very frames pass by pass, and an image with the ring loses
// no character when they come back to back at the line rate, so its passes are those of poll
// pace.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The stale-data row, where an image with it may differ from the default page: the default
// image shows no RMC from a receiver whose talker is not GP, so the row says so after 3 s.
constexpr int stale_row = 19;

// Row 19 shows blanks or the stale-data text.
void stale_row_text(const sim::Machine& image, const sim::Machine&) {
    const std::string row = image.screen_text()[stale_row];
    EXPECT_TRUE(row == std::string(row.size(), ' ') || row.rfind("NO DATA FOR ", 0) == 0)
        << screen_dump(image);
}

// Each pass's frames equal, the stale-data row aside when the image has it.
int same_frames_every_pass(sim::Machine& image, sim::Machine& reference,
                           bool stale_row_free = false) {
    if (!stale_row_free) return system_test::same_frames_every_pass(image, reference);
    return system_test::same_frames_every_pass(
        image, reference, [](const sim::Machine&) { return std::vector<int>{stale_row}; },
        stale_row_text);
}

struct Case {
    const char* image;
    const char* elf;
    std::string sample;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.image << " " << c.sample;
}

// Every receive image (or those with the ring) on every sample.
std::vector<Case> cases(bool ring_only) {
    std::vector<Case> all;
    for (const std::string& sample : system_test::sample_names())
        for (const auto& [image, elf] :
             {std::pair{"dma", GPS_DMA_FIRMWARE_ELF}, std::pair{"stale", GPS_STALE_FIRMWARE_ELF},
              std::pair{"dma_stale", GPS_DMA_STALE_FIRMWARE_ELF}})
            if (!ring_only || std::string(image).rfind("dma", 0) == 0)
                all.push_back({image, elf, sample});
    return all;
}

class Frames : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_FIRMWARE();
        if (!std::filesystem::is_regular_file(GetParam().elf))
            GTEST_SKIP() << "no image at " << GetParam().elf;
    }
    bool has_stale_row() const {
        return std::string(GetParam().image).find("stale") != std::string::npos;
    }
};

TEST_P(Frames, MatchDefault) {
    sim::Machine image(GetParam().elf);
    sim::Machine poll(system_test::firmware_elf());
    for (sim::Machine* machine : {&image, &poll})
        machine->connect_nmea(system_test::sample(GetParam().sample), sim::Pace::poll);
    EXPECT_GT(same_frames_every_pass(image, poll, has_stale_row()), 1);
}

class Ring : public Frames {};

TEST_P(Ring, LosesNone) {
    sim::Machine line(GetParam().elf);
    sim::Machine poll(GetParam().elf);
    line.connect_nmea(system_test::sample(GetParam().sample), sim::Pace::line);
    poll.connect_nmea(system_test::sample(GetParam().sample), sim::Pace::poll);
    EXPECT_GT(same_frames_every_pass(line, poll), 1);
    EXPECT_EQ(line.nmea()->lost(), 0u);
    EXPECT_EQ(line.read32(line.symbol("gps_rx_overflows")), 0u);
}

// The page record of the ring's image at the line rate is the default image's at poll pace:
// a page ends when the firmware looks for input, not when the channel takes a character.
std::vector<std::string> page_rows_of(const char* elf, const std::string& sample, sim::Pace pace) {
    sim::Machine machine(elf);
    std::vector<std::string> rows;
    const auto record =
        machine.record_pages([&](const sim::PageDrawn& page) { rows.push_back(page.rows); });
    machine.connect_nmea(system_test::sample(sample), pace);
    const sim::RunResult r = machine.run_for(120);
    EXPECT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    record->finish();
    return rows;
}

TEST(DmaPages, AreThoseOfTheDefaultImageAtPollPace) {
    SKIP_WITHOUT_FIRMWARE();
    if (!std::filesystem::is_regular_file(GPS_DMA_FIRMWARE_ELF))
        GTEST_SKIP() << "no image at " << GPS_DMA_FIRMWARE_ELF;
    for (const char* sample : {"sample-1hz.nmea", "ten-sentences-1hz.nmea"}) {
        const std::vector<std::string> want =
            page_rows_of(system_test::firmware_elf().c_str(), sample, sim::Pace::poll);
        EXPECT_GT(want.size(), 10u) << sample;
        EXPECT_EQ(page_rows_of(GPS_DMA_FIRMWARE_ELF, sample, sim::Pace::line), want) << sample;
    }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.sample.substr(0, info.param.sample.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return std::string(info.param.image) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Logs, Frames, ::testing::ValuesIn(cases(false)), case_name);
INSTANTIATE_TEST_SUITE_P(Samples, Ring, ::testing::ValuesIn(cases(true)), case_name);

} // namespace
