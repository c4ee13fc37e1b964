// The page in Debian's Chromium (headless, driven by puppeteer-core): what it shows is checked
// against the fake run's own frame and text, and what it sends against what the run received.
#include "sim/web/page_events.h"
#include "tests/sim/web/served_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace sim::web::test {
namespace {

// Lines "key value" printed by the browser script, by key, in order.
using Report = std::multimap<std::string, std::string>;

Report run_browser(const std::string& scenario, const ServedBoard& served) {
    const CommandResult result =
        run_command("NODE_PATH=" WEB_NODE_MODULES " node " WEB_BROWSER_SCRIPT " " + scenario + " " +
                    served.url + " " + ::testing::TempDir());
    EXPECT_EQ(result.exit_status, 0) << "browser script " << scenario << " failed";
    Report report;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        report.emplace(line.substr(0, space),
                       space == std::string::npos ? "" : line.substr(space + 1));
    }
    return report;
}

std::string value(const Report& report, const std::string& key) {
    const auto found = report.find(key);
    return found == report.end() ? "(missing " + key + ")" : found->second;
}

// The frame as the page should show it: RGB565 widened by bit replication, RGB hex per pixel.
std::string expected_rgb(const std::vector<std::uint16_t>& frame) {
    std::string hex;
    char byte[3];
    for (const std::uint16_t p : frame) {
        const unsigned r = p >> 11, g = p >> 5 & 63, b = p & 31;
        for (const unsigned c : {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2}) {
            std::snprintf(byte, sizeof byte, "%02x", c);
            hex += byte;
        }
    }
    return hex;
}

TEST(Browser, PausedPageShowsTheRunsFrameAndTextRows) {
    ServedBoard served;
    const Report report = run_browser("paused", served);
    ASSERT_TRUE(served.board.paused());
    const std::string rgb = value(report, "rgb");
    const std::string want = expected_rgb(served.board.frame());
    ASSERT_EQ(rgb.size(), want.size());
    EXPECT_TRUE(rgb == want) << "canvas differs from the frame from byte "
                             << std::mismatch(rgb.begin(), rgb.end(), want.begin()).first -
                                    rgb.begin();
    std::string rows;
    for (auto [it, end] = report.equal_range("row"); it != end; ++it)
        rows += it->second + "\n";
    std::string want_rows;
    for (const std::string& row : served.board.text())
        want_rows += json_string(row) + "\n";
    EXPECT_EQ(rows, want_rows);
    EXPECT_EQ(value(report, "css-rendering"), "pixelated");
    EXPECT_EQ(value(report, "css-size"), "480x640");
    EXPECT_EQ(value(report, "png-size"), "240x320");
    EXPECT_EQ(value(report, "png-equals-canvas"), "yes");
    EXPECT_EQ(value(report, "latencies-measured"), "yes");
}

TEST(Browser, EveryControlWorksFromTheKeyboard) {
    ServedBoard served;
    const Report report = run_browser("controls", served);
    EXPECT_EQ(value(report, "pace-shown"), "line");
    EXPECT_EQ(value(report, "speed-shown"), "1.00× (asked: 2×)");
    const auto commands = served.board.commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(std::get<SetPace>(commands[0]).name, "line");
    EXPECT_EQ(std::get<SetSpeed>(commands[1]).speed, 2.0);
    EXPECT_EQ(std::get<PlaySample>(commands[2]).name, "sample-5hz");
    EXPECT_TRUE(std::holds_alternative<Pause>(commands[3]));
    EXPECT_TRUE(std::holds_alternative<Resume>(commands[4]));
}

// Pasted or chosen as a file, a log goes to the run as it is (a paste's lines ended with
// CR LF, as a receiver ends them), its lines counted in the reply.
class LogSent : public ::testing::TestWithParam<const char*> {};

TEST_P(LogSent, GoesAsItIsLinesCounted) {
    ServedBoard served;
    const Report report = run_browser(GetParam(), served);
    EXPECT_EQ(value(report, "reply"),
              "\"5 lines queued: 4 sentences, 1 longer than 82 characters, 1 not a sentence\"");
    EXPECT_EQ(value(report, "log-shows-all"), "yes");
    const auto commands = served.board.commands();
    ASSERT_EQ(commands.size(), 1u);
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                      vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
                      rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    const std::string paste = "GPS log started\r\n" + gga + vtg + "\r\n" + rmc + "\r\n" + vtg +
                              vtg + "\r\n",
                      upload = gga + "\xB5\x62\x01\x07\r\n" + vtg + "\r\n" + rmc + "\r\n" + vtg +
                               vtg + "\r\n";
    EXPECT_EQ(std::get<SendNmea>(commands[0]).bytes,
              std::string(GetParam()) == "paste" ? paste : upload);
    EXPECT_FALSE(std::get<SendNmea>(commands[0]).continues);
}

INSTANTIATE_TEST_SUITE_P(Browser, LogSent, ::testing::Values("paste", "upload"),
                         [](const auto& info) { return std::string(info.param); });

// A 1 MB log streams in parts, waiting while USART0's queue is full, and arrives whole and
// unchanged; its longest line wraps in the log instead of widening the page.
TEST(Browser, ALongLogStreamsWholeWithBackPressure) {
    ServedBoard served;
    const Report report = run_browser("long-log", served);
    EXPECT_EQ(value(report, "waited"), "yes");
    EXPECT_EQ(value(report, "page-width"), "within the window");
    const std::string file = value(report, "file");
    std::ifstream in(file, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(log.size(), 1024u * 1024);
    std::string received;
    std::size_t parts = 0;
    for (const Command& c : served.board.commands()) {
        if (const auto* send = std::get_if<SendNmea>(&c)) {
            EXPECT_EQ(send->continues, parts++ > 0);
            received += send->bytes;
        }
    }
    EXPECT_GT(parts, 1u);
    EXPECT_TRUE(received == log) << received.size() << " bytes received of " << log.size();
    EXPECT_EQ(value(report, "reply"), "\"1.0 MB sent in " + std::to_string(parts) + " parts\"");
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

TEST(Browser, ALogOver8MBIsRefusedNamingTheCommandLine) {
    ServedBoard served;
    const Report report = run_browser("too-long-log", served);
    EXPECT_EQ(value(report, "reply"),
              "\"this log is 8.0 MB; the page plays logs up to 8 MB: play it "
              "with --nmea FILE on the command line\"");
    EXPECT_TRUE(served.board.commands().empty());
}

TEST(Browser, SaysWhyTheScreenStaysWhite) {
    ServedBoard served;
    const Report report = run_browser("unseen", served);
    EXPECT_EQ(value(report, "before"), "hidden");
    EXPECT_EQ(value(report, "after"), "\"The screen stays white for these: $GNRMC read and not "
                                      "shown: this image shows talkers=GP.\"");
}

TEST(Browser, SecondPageWatchesUntilTheDriverLeaves) {
    ServedBoard served;
    const Report report = run_browser("two-pages", served);
    EXPECT_EQ(value(report, "first-disabled"),
              "false,false,false,false,false,false,false,false,false");
    EXPECT_EQ(value(report, "second-disabled"), "true,true,true,true,true,true,true,true,true");
    EXPECT_NE(value(report, "second-told").find("Another page drives this run"), std::string::npos);
    EXPECT_EQ(value(report, "second-drives-after-first-left"), "yes");
    int labels = 0;
    for (auto [it, end] = report.equal_range("label"); it != end; ++it, ++labels)
        EXPECT_EQ(it->second.find("=\"\""), std::string::npos)
            << "no accessible name: " << it->second;
    EXPECT_EQ(labels, 10);
}

} // namespace
} // namespace sim::web::test
