// gps-display-sim --serve in a real browser and to a plain HTTP client: the paused page's
// canvas is the --png of the same run, pasted sentences reach the log, a second page only
// watches; bad requests get their HTTP error and the run goes on.
#include "live_test.h"
#include "tests/support/output_of.h"

#include "tests/sim/web/driver_stream.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

namespace live_test {
namespace {

using namespace std::chrono_literals;

using test_support::output_of;

// A served run of the 1 Hz sample at ten times real time; url() once it listens.
class Served {
  public:
    explicit Served(const std::string& png)
        : sim_({GPS_FIRMWARE_ELF, "--nmea", GPS_DATA_DIR "/sample-1hz.nmea", "--speed", "10",
                "--serve", "0", "--png", png, "--text"}) {
        const auto line = sim_.stderr_line("gps-display-sim: serving the board on ", 10s);
        if (line) url_ = line->substr(line->rfind(' ') + 1);
        if (!url_.empty() && url_.back() == '/') url_.pop_back();
    }
    const std::string& url() const { return url_; }
    int port() const { return std::stoi(url_.substr(url_.rfind(':') + 1)); }
    SimProcess& sim() { return sim_; }

  private:
    SimProcess sim_;
    std::string url_;
};

TEST_F(LiveRun, TheBrowserShowsThePngAndTakesSentences) {
    if (::access("/usr/bin/chromium", X_OK) != 0 || ::access(NODE_MODULES "/puppeteer-core", R_OK))
        GTEST_SKIP() << "Chromium or puppeteer-core is not installed";
    const std::string dir = scratch_dir("browser");
    Served served(dir + "/end.png");
    ASSERT_FALSE(served.url().empty()) << served.sim().err();
    // The last epoch is 20:30:29 UTC, " 0: 0:29" at +03:30.
    const std::string report = output_of("NODE_PATH=" NODE_MODULES " node " WEB_CHECK " " +
                                         served.url() + " ' 0: 0:29' " + dir + "/canvas.rgb");
    served.sim().interrupt();
    ASSERT_EQ(served.sim().wait(10s), 0) << served.sim().err();

    std::map<std::string, std::string> got;
    for (const std::string& line : lines(report))
        got[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    EXPECT_EQ(got["last-epoch-shown"], "yes") << report;
    EXPECT_EQ(got["canvas-size"], "240x320");
    const std::string canvas = file_text(dir + "/canvas.rgb");
    const std::string png = output_of("convert " + dir + "/end.png -depth 8 rgb:-");
    ASSERT_EQ(png.size(), size_t{240 * 320 * 3});
    EXPECT_TRUE(canvas == png) << "the paused canvas differs from the --png at the end";
    EXPECT_EQ(got["log-shows-pasted"], "yes");
    EXPECT_EQ(got["second-disabled"], "true,true,true,true,true,true,true,true");
}

// A receiver's log as an RTK receiver writes it (GGA lines of 100 characters with their line
// end), 256 KB in all (eight parts of the page's), for the page and --nmea alike. (A log of
// 1 MB streams through the page in the browser tests of sim/web; here every byte costs the
// firmware its drawing, twice.)
std::string rtk_log() {
    std::string log;
    for (int i = 0; log.size() < 256 * 1024; ++i) {
        char time[32], lat[32], lon[32];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 12 + i / 3600, i / 60 % 60, i % 60);
        std::snprintf(lat, sizeof lat, "3541.%08d", 20160000 + i);
        std::snprintf(lon, sizeof lon, "05123.%08d", 50630000 + i);
        log += with_checksum(std::string("GPGGA,") + time + "," + lat + ",N," + lon +
                             ",E,4,12,0.6,1190.312400,M,-17.300100,M,1.00,0000");
        for (int k = 0; k < 8; ++k)
            log += with_checksum("GPGSV,3," + std::to_string(k % 3 + 1) +
                                 ",12,02,45,123,40,05,30,200,35,10,60,045,42,13,15,300,30");
        log += with_checksum("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,D");
        log += with_checksum(std::string("GPRMC,") + time + ",A," + lat + ",N," + lon +
                             ",E,005.5,054.7,040127,003.1,W,D");
    }
    return log;
}

// The page plays a log as --nmea plays it: the same lines, long ones too, reach the firmware
// (at poll pace, none lost), so the last page drawn is the same.
TEST_F(LiveRun, ThePagePlaysALongLogAsNmeaDoes) {
    if (::access("/usr/bin/chromium", X_OK) != 0 || ::access(NODE_MODULES "/puppeteer-core", R_OK))
        GTEST_SKIP() << "Chromium or puppeteer-core is not installed";
    const std::string dir = scratch_dir("rtk");
    const std::string log = rtk_log();
    ASSERT_EQ(log.find('\n'), 99u) << "the first GGA line is 100 characters with its line end";
    std::ofstream(dir + "/rtk.nmea", std::ios::binary) << log;
    // The same log from the command line, beside the page's run.
    SimProcess cli({GPS_FIRMWARE_ELF, "--nmea", dir + "/rtk.nmea", "--pace", "poll", "--seconds",
                    "100000", "--text", "--quiet"});
    SimProcess served({GPS_FIRMWARE_ELF, "--pace", "poll", "--speed", "1000000", "--serve", "0"});
    const auto line = served.stderr_line("gps-display-sim: serving the board on ", 10s);
    ASSERT_TRUE(line) << served.err();
    ASSERT_EQ(cli.wait(100s), 0) << cli.err();
    std::ofstream(dir + "/rows.txt") << cli.out();
    const std::string report = output_of("NODE_PATH=" NODE_MODULES " node " WEB_LOG_CHECK " log " +
                                         line->substr(line->rfind(' ') + 1) + " " + dir +
                                         "/rtk.nmea " + dir + "/rows.txt");
    served.interrupt();
    EXPECT_EQ(served.wait(10s), 0) << served.err();
    EXPECT_NE(report.find("reply \"256 KB sent in"), std::string::npos) << report;
    EXPECT_NE(report.find("last-page-as-nmea yes"), std::string::npos) << report;
}

// The sample the page offers first is one the default image shows; a sample of talkers it
// leaves out, played, is named on the page as the reason its screen stays white.
TEST_F(LiveRun, PageOffersAShownSampleAndSaysWhyWhite) {
    if (::access("/usr/bin/chromium", X_OK) != 0 || ::access(NODE_MODULES "/puppeteer-core", R_OK))
        GTEST_SKIP() << "Chromium or puppeteer-core is not installed";
    SimProcess served({GPS_FIRMWARE_ELF, "--speed", "10", "--serve", "0"});
    const auto line = served.stderr_line("gps-display-sim: serving the board on ", 10s);
    ASSERT_TRUE(line) << served.err();
    const std::string report =
        output_of("NODE_PATH=" NODE_MODULES " node " WEB_LOG_CHECK " samples " +
                  line->substr(line->rfind(' ') + 1));
    served.interrupt();
    EXPECT_EQ(served.wait(10s), 0) << served.err();
    // Alphabetically first come gn-only and the month-end sample; the page must skip the one of
    // talkers the image leaves out.
    const auto first = report.find("first-sample ");
    ASSERT_NE(first, std::string::npos) << report;
    const std::string sample = report.substr(first + 13, report.find('\n', first) - first - 13);
    for (const char* unshown : {"gn-only", "talker-in", "mixed-talkers"})
        EXPECT_NE(sample, unshown) << report;
    EXPECT_FALSE(sample.empty()) << report;
    EXPECT_NE(report.find("$GNGGA read and not shown"), std::string::npos) << report;
    EXPECT_NE(report.find("build it with GPS_TALKERS=any"), std::string::npos) << report;
}

TEST_F(LiveRun, BadHttpRequestsGetTheirErrorAndTheRunGoesOn) {
    Served served(scratch_dir("http") + "/end.png");
    ASSERT_FALSE(served.url().empty()) << served.sim().err();
    sim::web::test::DriverStream driver(served.port());
    const std::string curl =
        "curl -s -o /dev/null -w '%{http_code}' -H 'X-Driver-Token: " + driver.token() + "' ";
    ASSERT_EQ(output_of(curl + "--data-binary '' " + served.url() + "/api/control"), "200");
    const std::string dir = scratch_dir("bodies");
    std::string big;
    while (big.size() <= 64 * 1024)
        big += sample_epochs(1)[0];
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const std::vector<Case> cases{
        {"unknown path", served.url() + "/no-such-page", "404"},
        {"body over 64 KB",
         "--data-binary @" + write_file(dir, "big", big) + " " + served.url() + "/api/nmea", "413"},
        {"not NMEA",
         "--data-binary @" + write_file(dir, "bad", "hello\n") + " " + served.url() + "/api/nmea",
         "400"},
        {"the page after them", served.url() + "/", "200"},
        {"a good sentence after them",
         "--data-binary @" + write_file(dir, "good", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48") +
             " " + served.url() + "/api/nmea",
         "200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output_of(curl + c.request), c.status) << c.what;
    EXPECT_FALSE(served.sim().wait(0ms)) << "the run ended: " << served.sim().err();
    served.sim().interrupt();
    EXPECT_EQ(served.sim().wait(10s), 0) << served.sim().err();
}

} // namespace
} // namespace live_test
