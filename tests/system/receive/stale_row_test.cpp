// The images with the stale-data row (3 s), with either reception: while sentences come they
// draw the default image's pages; once the line is quiet row 19 says for how long, red on
// white, within a second of the threshold, counts on each second and stops at 999+; the next
// page with an RMC sentence clears it.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int stale_seconds = 3;
constexpr int row = 19;
constexpr double step_s = 0.01;
constexpr uint16_t red = 0xF800, white = 0xFFFF;

struct StaleImage {
    const char* name;
    const char* elf;
};

void PrintTo(const StaleImage& image, std::ostream* out) {
    *out << image.name;
}

// The first three epochs of the 1 Hz sample: two complete batches and a part of a third.
std::vector<uint8_t> three_epochs() {
    const std::vector<uint8_t> all = system_test::sample("sample-1hz.nmea");
    std::vector<uint8_t> part;
    int rmc = 0;
    for (size_t k = 0; k < all.size() && rmc < 3; ++k) {
        part.push_back(all[k]);
        if (k >= 5 && std::string(all.begin() + k - 5, all.begin() + k + 1) == "$GPRMC") ++rmc;
        if (rmc == 3 && all[k] == '\n') break;
    }
    // Up to the line end after the third RMC sentence.
    while (part.size() < all.size() && part.back() != '\n')
        part.push_back(all[part.size()]);
    return part;
}

std::string text(const sim::Machine& machine) {
    return machine.screen_text()[row];
}

class StaleRow : public ::testing::TestWithParam<StaleImage> {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_FIRMWARE();
        if (!std::filesystem::is_regular_file(GetParam().elf))
            GTEST_SKIP() << "no stale-row image at " << GetParam().elf;
        machine_.emplace(GetParam().elf);
    }
    sim::Machine& machine() { return *machine_; }
    // Runs in small steps until the row starts with `prefix`; the emulated time then.
    std::optional<double> run_until_row(const std::string& prefix, double limit_s) {
        for (double t = 0; t < limit_s; t += step_s) {
            const sim::RunResult r = machine().run_for(step_s);
            if (r.faulted()) {
                ADD_FAILURE() << r.reason;
                return std::nullopt;
            }
            if (text(machine()).rfind(prefix, 0) == 0) return machine().seconds();
        }
        return std::nullopt;
    }
    // Runs until the feed has sent its last byte; the emulated time then.
    double run_until_sent() {
        while (!machine().nmea()->exhausted())
            EXPECT_FALSE(machine().run_for(step_s).faulted());
        return machine().seconds();
    }

  private:
    std::optional<sim::Machine> machine_;
};

TEST_P(StaleRow, ShownWithinASecondOfTheThreshold) {
    machine().connect_nmea(three_epochs(), sim::Pace::receiver);
    const double last_sent = run_until_sent();
    EXPECT_EQ(text(machine()), std::string(30, ' ')) << screen_dump(machine());
    const std::optional<double> shown = run_until_row("NO DATA FOR", stale_seconds + 2);
    ASSERT_TRUE(shown) << screen_dump(machine());
    EXPECT_LE(*shown - last_sent, stale_seconds + 1.1);
    EXPECT_EQ(text(machine()), "NO DATA FOR   3 s             ");
    // Red glyphs on white cells.
    const std::vector<sim::Cell> cells = machine().screen_cells()[row];
    EXPECT_EQ(cells[0].foreground, red);
    EXPECT_EQ(cells[0].background, white);
    // Redrawn once a second while the line stays quiet.
    ASSERT_TRUE(run_until_row("NO DATA FOR   4 s", 1.1)) << screen_dump(machine());
    ASSERT_TRUE(run_until_row("NO DATA FOR   5 s", 1.1)) << screen_dump(machine());
}

// The row says N seconds no sooner than N seconds after the page last showed an RMC sentence
// (where the firmware notes the time), whenever in a tick of the interval timer that came.
TEST_P(StaleRow, IsNeverEarly) {
    for (const double late_s : {0.0, 0.03, 0.06, 0.09}) {
        sim::Machine machine(GetParam().elf);
        std::vector<uint8_t> input(static_cast<size_t>(late_s * 960), '\n');
        const std::vector<uint8_t> epochs = three_epochs();
        input.insert(input.end(), epochs.begin(), epochs.end());
        machine.connect_nmea(input, sim::Pace::receiver);
        // Pages come a second apart, the first after the splash.
        double rmc_shown = 0;
        while (machine.run_to("stale_row_rmc_shown()", rmc_shown > 0 ? 1.5 : 6).end ==
               sim::RunResult::End::reached)
            rmc_shown = machine.seconds();
        ASSERT_GT(rmc_shown, 0) << "no page with an RMC sentence";
        for (int seconds = stale_seconds; seconds <= stale_seconds + 1; ++seconds) {
            char want[32];
            std::snprintf(want, sizeof want, "NO DATA FOR %3d s", seconds);
            while (text(machine).rfind(want, 0) != 0 && machine.seconds() < rmc_shown + 10)
                ASSERT_FALSE(machine.run_for(0.001).faulted());
            EXPECT_GE(machine.seconds() - rmc_shown, seconds)
                << want << ", " << late_s << " s late";
            EXPECT_LE(machine.seconds() - rmc_shown, seconds + 1.1) << want;
        }
    }
}

// The rows of each page the board records over the 1 Hz sample at poll pace, run for `seconds`.
std::vector<std::string> recorded_pages(sim::Machine& machine, double seconds) {
    std::vector<std::string> rows;
    const auto record =
        machine.record_pages([&](const sim::PageDrawn& page) { rows.push_back(page.rows); });
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::poll);
    EXPECT_FALSE(machine.run_for(seconds).faulted());
    record->finish();
    return rows;
}

// The row's redraws while the line is quiet are no pages: the record holds the default image's
// pages, one for each page of fixes, and nothing after them.
TEST_P(StaleRow, RedrawsAreNoPages) {
    sim::Machine reference(system_test::firmware_elf());
    const std::vector<std::string> want = recorded_pages(reference, 60);
    const std::vector<std::string> got = recorded_pages(machine(), 60);
    EXPECT_EQ(text(machine()).rfind("NO DATA FOR", 0), 0u) << screen_dump(machine());
    EXPECT_EQ(got, want);
}

// The emulated times at which USART0 delivered each line of `sample` at poll pace.
std::vector<double> line_times(sim::Machine& machine, const char* sample) {
    std::vector<double> times;
    machine.subscribe_log([&](const sim::Event& e) {
        if (e.what == sim::EventWhat::line_received) times.push_back(e.time);
    });
    machine.connect_nmea(system_test::sample(sample), sim::Pace::poll);
    EXPECT_FALSE(machine.run_for(40).faulted());
    return times;
}

// At poll pace a character comes as soon as the firmware looks for one, so waiting with the
// timer beside the receiver costs no time: each line follows the one before as soon as on the
// default image, give or take the few cycles the timer's reads take.
TEST_P(StaleRow, PollPaceWaitsNoLongerThanUsual) {
    for (const char* sample : {"sample-1hz.nmea", "nmea23-1hz.nmea", "ten-sentences-1hz.nmea"}) {
        sim::Machine reference(system_test::firmware_elf()), image(GetParam().elf);
        const std::vector<double> want = line_times(reference, sample);
        const std::vector<double> got = line_times(image, sample);
        ASSERT_EQ(got.size(), want.size()) << sample;
        for (size_t k = 1; k < got.size(); ++k)
            ASSERT_LE(got[k] - got[k - 1], want[k] - want[k - 1] + 0.002)
                << sample << ": line " << k << " at " << got[k] << " s";
    }
}

TEST_P(StaleRow, NextPageWithAnRmcClearsIt) {
    machine().connect_nmea(three_epochs(), sim::Pace::receiver);
    run_until_sent();
    ASSERT_TRUE(run_until_row("NO DATA FOR", stale_seconds + 2)) << screen_dump(machine());
    machine().connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    ASSERT_TRUE(run_until_row(std::string(30, ' '), 3)) << screen_dump(machine());
    EXPECT_EQ(machine().screen_text()[3].substr(0, 11), "$GPRMC,2029") << screen_dump(machine());
}

TEST_P(StaleRow, CountsUpTo999AndThenSays999Plus) {
    machine().connect_nmea(three_epochs(), sim::Pace::receiver);
    run_until_sent();
    ASSERT_TRUE(run_until_row("NO DATA FOR", stale_seconds + 2)) << screen_dump(machine());
    ASSERT_FALSE(machine().run_for(995).faulted());
    ASSERT_TRUE(run_until_row("NO DATA FOR 999 s", 1.5)) << screen_dump(machine());
    ASSERT_TRUE(run_until_row("NO DATA FOR 999+ s", 1.1)) << screen_dump(machine());
}

INSTANTIATE_TEST_SUITE_P(Images, StaleRow,
                         ::testing::Values(StaleImage{"poll", GPS_STALE_FIRMWARE_ELF},
                                           StaleImage{"dma", GPS_DMA_STALE_FIRMWARE_ELF}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
