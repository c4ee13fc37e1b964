// Requests over a real loopback socket (curl) from a page that drives: bad ones get their
// error and reach nothing, and afterwards the server still answers and takes a good one.
#include "tests/sim/web/driver_stream.h"
#include "tests/sim/web/served_board.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

namespace sim::web::test {
namespace {

std::string over_64k() {
    const std::string line = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n";
    std::string body;
    while (body.size() <= 64 * 1024)
        body += line;
    return body;
}

struct BadRequest {
    const char* what;
    const char* path;
    std::optional<std::string> body; // none: a GET
    const char* status;
    std::string headers = ""; // curl's -H options
};

void PrintTo(const BadRequest& bad, std::ostream* os) {
    *os << bad.what;
}

class Refused : public ::testing::TestWithParam<BadRequest> {};

TEST_P(Refused, GetsAnErrorAndNoChange) {
    ServedBoard served;
    DriverStream driver(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    const std::string as_driver = "-H 'X-Driver-Token: TOKEN' ";
    const BadRequest& bad = GetParam();
    const std::string request =
        bad.headers + (bad.body ? " --data-binary @" + body_file(bad.what, *bad.body) : "");

    EXPECT_EQ(status_of(served, driver.token(), as_driver + request + " URL" + bad.path),
              bad.status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the run loop's next slice
    EXPECT_TRUE(served.board.commands().empty());

    EXPECT_EQ(status_of(served, driver.token(), "URL/"), "200");
    const std::string good = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48";
    EXPECT_EQ(status_of(served, driver.token(),
                        as_driver + "--data-binary @" + body_file("good", good) + " URL/api/nmea"),
              "200");
    for (int i = 0; i < 100 && served.board.commands().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(served.board.commands().size(), 1u);
    EXPECT_EQ(std::get<SendNmea>(served.board.commands()[0]).bytes, good);
}

INSTANTIATE_TEST_SUITE_P(
    Http, Refused,
    ::testing::Values(
        BadRequest{"unknown_page", "/no/such/page", {}, "404"},
        BadRequest{"unknown_request", "/api/reboot", "x", "404"},
        BadRequest{"body_over_64_KB", "/api/nmea", over_64k(), "413"},
        BadRequest{"log_over_8_MB", "/api/nmea", "$GPGGA,1\n", "413", "-H 'X-Nmea-Total: 8388609'"},
        BadRequest{"bad_part_offset", "/api/nmea", "$GPGGA,1\n", "400", "-H 'X-Nmea-Offset: -1'"},
        BadRequest{"not_a_sentence", "/api/nmea", "hello\n\xB5\x62", "400"},
        BadRequest{"no_NMEA", "/api/nmea", "", "400"},
        BadRequest{"speed_not_number", "/api/speed", "fast", "400"},
        BadRequest{"negative_speed", "/api/speed", "-1", "400"},
        BadRequest{"speed_too_slow", "/api/speed", "0.00001", "400"},
        BadRequest{"speed_not_finite", "/api/speed", "inf", "400"},
        BadRequest{"unknown_sample", "/api/sample", "nope", "400"},
        BadRequest{"unknown_pace", "/api/pace", "warp", "400"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(HttpErrors, RefuseAPageThatDoesNotDrive) {
    ServedBoard served;
    DriverStream driver(served.port), watcher(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    EXPECT_EQ(drive(served, watcher), "409");
    EXPECT_EQ(status_of(served, watcher.token(),
                        "-H 'X-Driver-Token: TOKEN' --data-binary '' URL/api/pause"),
              "403");
    EXPECT_EQ(
        status_of(served, driver.token(), "-H 'X-Driver-Token: 00' --data-binary '' URL/api/pause"),
        "403");
    EXPECT_EQ(status_of(served, driver.token(),
                        "-H 'X-Driver-Token: TOKEN' --data-binary '' URL/api/pause"),
              "200");
}

TEST(HttpErrors, ServerThatCannotListenSaysWhere) {
    ServedBoard served;
    WebSession other;
    WebServer second(other);
    try {
        second.start("127.0.0.1", served.port);
        ADD_FAILURE() << "two servers listen on port " << served.port;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot listen on 127.0.0.1:" + std::to_string(served.port));
    }
}

TEST(HttpErrors, TurnAwayPagesBeyondTheLimit) {
    ServedBoard served;
    std::vector<std::unique_ptr<DriverStream>> pages;
    for (int i = 0; i < WebServer::kMaxWatchers; ++i)
        pages.push_back(std::make_unique<DriverStream>(served.port));
    EXPECT_EQ(status_of(served, "", "-m 5 URL/events"), "503");
    EXPECT_EQ(status_of(served, "", "URL/"), "200");

    pages.pop_back(); // a page closed: its stream ends at the next write
    std::unique_ptr<DriverStream> late;
    for (int i = 0; i < 50 && !late; ++i) {
        try {
            late = std::make_unique<DriverStream>(served.port);
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(late) << "no room for a new page after one left";
}

} // namespace
} // namespace sim::web::test
