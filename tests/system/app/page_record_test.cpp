// The record of the pages the firmware draws, on samples whose epochs are one batch each: a page
// per RMC sentence, in order, with its local time and mode letter, the last one as the screen
// ends; and what the board says of sentences a GP-only image reads and does not show.
#include "sim/machine/page_record.h"
#include "sim/machine/talker_tally.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a page must begin with for each $GPRMC of a sample: its UTC time moved to local time at
// +03:30 (" 0: 0:29"), then its mode letter, the last field before '*' or the one before it.
std::vector<std::string> rmc_pages(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> pages;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$GPRMC,", 0) != 0) continue;
        std::vector<std::string> fields;
        std::istringstream split(line.substr(0, line.find('*')));
        for (std::string f; std::getline(split, f, ',');)
            fields.push_back(f);
        // An empty time (a receiver that has not decoded it yet) reads as 00:00:00.
        const std::string& t = fields[1];
        const auto pair = [&](size_t at) { return at < t.size() ? std::stoi(t.substr(at, 2)) : 0; };
        const int utc = pair(0) * 3600 + pair(2) * 60 + pair(4);
        const int local = (utc + 3 * 3600 + 30 * 60) % 86400;
        char text[32];
        std::snprintf(text, sizeof text, "%2d:%2d:%2d %s", local / 3600, local / 60 % 60,
                      local % 60, fields[12].c_str());
        pages.emplace_back(text);
    }
    return pages;
}

class PagesOf : public FirmwareTest, public testing::WithParamInterface<const char*> {};

TEST_P(PagesOf, OnePerRmcInOrder) {
    const std::vector<uint8_t> bytes = system_test::sample(GetParam());
    std::vector<sim::PageDrawn> pages;
    const auto record =
        machine().record_pages([&](const sim::PageDrawn& page) { pages.push_back(page); });
    machine().connect_nmea(bytes, sim::Pace::poll);
    const sim::RunResult r = machine().run_for(180);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    record->finish();

    const std::vector<std::string> expected = rmc_pages(bytes);
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t k = 0; k < pages.size(); ++k) {
        EXPECT_EQ(pages[k].number, k + 1);
        EXPECT_EQ(pages[k].rows.substr(0, expected[k].size() + 1), expected[k] + " ")
            << "page " << k + 1;
        if (k > 0) {
            EXPECT_GT(pages[k].seconds, pages[k - 1].seconds) << "page " << k + 1;
        }
    }
    EXPECT_LE(pages.back().seconds, machine().seconds());
    EXPECT_EQ(pages.back().rows, sim::page_rows(machine().screen_text())) << screen_dump(machine());
}

INSTANTIATE_TEST_SUITE_P(Samples, PagesOf,
                         testing::Values("sample-1hz.nmea", "nmea23-1hz.nmea", "no-fix.nmea"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.resize(name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

class UnseenTalkers : public FirmwareTest {};

TEST_F(UnseenTalkers, AreCountedForAGnReceiverOnTheDefault) {
    sim::TalkerTally tally;
    machine().subscribe_log([&](const sim::Event& e) { tally.count(e); });
    machine().connect_nmea(system_test::sample("gn-only.nmea"), sim::Pace::poll);
    ASSERT_EQ(machine().run_for(180).end, sim::RunResult::End::waits_for_ever);
    EXPECT_EQ(tally.explanation(machine().build_options()),
              "40 $GNRMC, 40 $GNGGA, 40 $GNVTG read and not shown: this image shows talkers=GP; "
              "build it with GPS_TALKERS=any (README: Choosing the build options)");
}

TEST_F(UnseenTalkers, AreNotMentionedWhenEverySentenceIsGp) {
    sim::TalkerTally tally;
    machine().subscribe_log([&](const sim::Event& e) { tally.count(e); });
    machine().connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::poll);
    ASSERT_EQ(machine().run_for(180).end, sim::RunResult::End::waits_for_ever);
    EXPECT_EQ(tally.explanation(machine().build_options()), "");
}

} // namespace
