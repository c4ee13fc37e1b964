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
