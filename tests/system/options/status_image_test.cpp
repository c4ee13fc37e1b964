// The image built GPS_PAGE=status on the virtual board: on every sample it draws the default
// image's very frames on the rows the default draws (the latitude and longitude rows of a void
// fix keep their text and turn grey), its status rows say what the last fix said, and the date
// follows the local time across midnight into a new year.
#include "sim/machine/page_record.h"
#include "sim/screen/png_writer.h"
#include "sim/screen/rgb565.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string status_elf = GPS_STATUS_FIRMWARE_ELF;

constexpr int fix_row = 0, hdop_row = 1, date_row = 5, void_row = 14;
constexpr int position_rows[] = {8, 9, 10, 11};
constexpr uint16_t red = 0xF800, green = 0x07E0, cyan = 0x07FF, white = 0xFFFF, grey = 0x8410;

bool says_no_fix(const sim::Machine& image) {
    return image.screen_text()[void_row].rfind("NO FIX", 0) == 0;
}

// The status rows, and the position rows while a void fix greys them.
std::vector<int> status_rows(const sim::Machine& image) {
    std::vector<int> rows = {fix_row, hdop_row, date_row, void_row};
    if (says_no_fix(image))
        rows.insert(rows.end(), std::begin(position_rows), std::end(position_rows));
    return rows;
}

// A void fix's position rows read as the default image draws them, in grey glyphs.
void greyed_as_drawn(const sim::Machine& image, const sim::Machine& reference) {
    if (!says_no_fix(image)) return;
    for (const int row : position_rows) {
        EXPECT_EQ(image.screen_text()[row], reference.screen_text()[row]) << "row " << row;
        EXPECT_EQ(image.screen_cells()[row][0].foreground, grey) << "row " << row;
    }
}

class StatusImage : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_FIRMWARE();
        if (!std::filesystem::is_regular_file(status_elf))
            GTEST_SKIP() << "no image at " << status_elf;
        machine_.emplace(status_elf);
    }
    sim::Machine& machine() { return *machine_; }

  private:
    std::optional<sim::Machine> machine_;
};

class StatusFrames : public StatusImage, public ::testing::WithParamInterface<std::string> {};

TEST_P(StatusFrames, MatchDefault) {
    sim::Machine reference(system_test::firmware_elf());
    for (sim::Machine* board : {&machine(), &reference})
        board->connect_nmea(system_test::sample(GetParam()), sim::Pace::poll);
    EXPECT_GT(
        system_test::same_frames_every_pass(machine(), reference, status_rows, greyed_as_drawn), 1);
}

std::string sample_case_name(const std::string& sample) {
    std::string name = sample.substr(0, sample.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, StatusFrames, ::testing::ValuesIn(system_test::sample_names()),
                         [](const auto& info) { return sample_case_name(info.param); });

// What the status rows show once a sample has been read whole, at poll pace.
struct RowsCase {
    const char* sample;
    const char* fix;
    const char* hdop;
    const char* date;
    bool void_fix;
};

void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.sample;
}

class StatusRows : public StatusImage, public ::testing::WithParamInterface<RowsCase> {};

std::string padded(const std::string& text) {
    return (text + std::string(30, ' ')).substr(0, 30);
}

TEST_P(StatusRows, SayTheLastFix) {
    const RowsCase& c = GetParam();
    machine().connect_nmea(system_test::sample(c.sample), sim::Pace::poll);
    ASSERT_EQ(machine().run_for(180).end, sim::RunResult::End::waits_for_ever);
    const std::vector<std::string> text = machine().screen_text();
    const std::vector<std::vector<sim::Cell>> cells = machine().screen_cells();
    const auto expect_row = [&](int row, const std::string& want, uint16_t background) {
        EXPECT_EQ(text[row], padded(want)) << "row " << row << "\n" << screen_dump(machine());
        if (want.empty()) return;
        EXPECT_EQ(cells[row][0].foreground, red) << "row " << row;
        EXPECT_EQ(cells[row][0].background, background) << "row " << row;
    };
    expect_row(fix_row, c.fix, green);
    expect_row(hdop_row, c.hdop, cyan);
    expect_row(date_row, c.date, green);
    expect_row(void_row, c.void_fix ? "NO FIX" : "", white);
    EXPECT_EQ(text[2], padded("")) << "row 2 stays blank";
}

INSTANTIATE_TEST_SUITE_P(
    Samples, StatusRows,
    ::testing::Values(RowsCase{"sample-1hz.nmea", "Fix : GPS    Sats : 09", "HDOP : 0.9 ideal",
                               "Date : 2026-12-23", false},
                      RowsCase{"nmea23-1hz.nmea", "Fix : GPS    Sats : 09", "HDOP : 0.9 ideal",
                               "Date : 2026-12-22", false},
                      RowsCase{"no-fix.nmea", "Fix : none   Sats : 00", "HDOP : 100.0 poor",
                               "Date : 2026-12-22", true},
                      RowsCase{"sample-2hz.nmea", "Fix : GPS    Sats : 08", "HDOP : 1.1 excellent",
                               "Date : 2026-12-22", false},
                      RowsCase{"month-end-1hz.nmea", "Fix : GPS    Sats : 04",
                               "HDOP : 6.3 moderate", "Date : 2027-01-01", false},
                      // The GP-only image shows nothing of a receiver whose talker is not GP:
                      // the labels of power-up alone.
                      RowsCase{"gn-only.nmea", "Fix :        Sats : ", "HDOP : ", "Date : ",
                               false}),
    [](const auto& info) { return sample_case_name(info.param.sample); });

// The page record over the year's end: the date of each page follows its local time, across
// midnight; the void seconds say NO FIX and keep their position's layout.
TEST_F(StatusImage, DateFollowsMidnightIntoANewYear) {
    std::vector<sim::PageDrawn> pages;
    const auto record =
        machine().record_pages([&](const sim::PageDrawn& page) { pages.push_back(page); });
    machine().connect_nmea(system_test::sample("month-end-1hz.nmea"), sim::Pace::poll);
    ASSERT_EQ(machine().run_for(180).end, sim::RunResult::End::waits_for_ever);
    record->finish();
    ASSERT_EQ(pages.size(), 40u);
    int void_pages = 0;
    for (const sim::PageDrawn& page : pages) {
        const bool before_midnight = page.rows.rfind("23:59:", 0) == 0;
        EXPECT_NE(
            page.rows.find(before_midnight ? "| Date : 2026-12-31 |" : "| Date : 2027-01-01 |"),
            std::string::npos)
            << page.rows;
        const bool void_fix =
            page.rows.size() >= 9 && page.rows.substr(page.rows.size() - 9) == " | NO FIX";
        void_pages += void_fix;
        EXPECT_NE(page.rows.find(" A N 38 "), std::string::npos) << page.rows;
    }
    EXPECT_EQ(void_pages, 7);
    EXPECT_EQ(pages.front().rows.substr(0, 8), "23:59:45");
    EXPECT_NE(pages.front().rows.find("| Fix : DGPS Sats : 11 | HDOP : 0.8 ideal |"),
              std::string::npos);
}

// The whole frame of the image on the year-end sample at its 28th page, a void fix just after
// midnight: every status row shows, the position rows grey. Compared pixel for pixel with the
// golden picture kept beside this test; GPS_GOLDEN_UPDATE=1 writes the golden afresh from the
// frame (look at it before committing it).
const std::string golden = std::string(GPS_GOLDEN_DIR) + "/status-void-fix.png";

// The golden picture's pixels as 8-bit RGB, row after row; empty when it cannot be read.
std::vector<uint8_t> golden_rgb() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, golden.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (image.width != unsigned(sim::Machine::frame_width) ||
        image.height != unsigned(sim::Machine::frame_height) ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

TEST_F(StatusImage, VoidFixFrameIsTheGolden) {
    machine().connect_nmea(system_test::sample("month-end-1hz.nmea"), sim::Pace::poll);
    for (int pass = 0; pass < 28; ++pass)
        ASSERT_EQ(machine().run_to("usart0_init()", 30).end, sim::RunResult::End::reached);
    ASSERT_TRUE(says_no_fix(machine())) << screen_dump(machine());
    const std::vector<uint16_t> frame = machine().frame();
    const char* update = std::getenv("GPS_GOLDEN_UPDATE");
    if (update != nullptr && std::string(update) == "1") sim::write_png(golden, frame);
    const std::vector<uint8_t> want = golden_rgb();
    ASSERT_EQ(want.size(), frame.size() * 3) << "cannot read " << golden;
    for (size_t k = 0; k < frame.size(); ++k) {
        const sim::screen::Rgb888 got = sim::screen::rgb888(frame[k]);
        if (got.r == want[3 * k] && got.g == want[3 * k + 1] && got.b == want[3 * k + 2]) continue;
        ADD_FAILURE() << "pixel (" << k % sim::Machine::frame_width << ", "
                      << k / sim::Machine::frame_width << ") differs from " << golden << "\n"
                      << screen_dump(machine());
        break;
    }
}

} // namespace
