// Checks the server applies before anything reaches the run: NMEA uploads, listening
// addresses, and who may drive.
#include "sim/web/driver_lease.h"
#include "sim/web/loopback.h"
#include "sim/web/nmea_upload.h"
#include "sim/web/page_events.h"

#include <gtest/gtest.h>

namespace sim::web {
namespace {

struct UploadCase {
    std::string text;
    bool whole;        // a paste or a log's first part, not a later part
    std::string error; // empty: accepted, as it is; else the start of the reason
    std::string reply; // accepted: what the page is told
};

// Whatever a send holds goes to the board as it is, as --nmea sends a file: the lines are only
// counted. A whole send needs one sentence at least.
TEST(NmeaUpload, PassesLinesAsTheyAreAndCountsThem) {
    const std::string longest = "$GPGGA," + std::string(73, '1'); // 82 with its CR LF
    const std::string rtk = "$GNGGA," + std::string(93, '1');     // an RTK receiver's 100
    const UploadCase cases[] = {
        {"$GPGGA,1*00", true, "", "1 line queued: 1 sentence"},
        {"$GPGGA,1\n\n$GPVTG,2\r\n", true, "", "2 lines queued: 2 sentences"},
        {"$GPGGA,1\r$GPVTG,2\r\r\n", true, "", "2 lines queued: 2 sentences"},
        {"!AIVDM,1", true, "", "1 line queued: 1 sentence"},
        {longest + "\r\n", true, "", "1 line queued: 1 sentence"},
        {rtk + "\r\n" + rtk + "\r\n", true, "",
         "2 lines queued: 2 sentences, 2 longer than 82 characters"},
        {"$GPGGA,1\nGPVTG,2", true, "", "2 lines queued: 1 sentence, 1 not a sentence"},
        {"$GPGGA,\t2\n\xB5\x62\x01\n   \n$GPVTG,2", true, "",
         "3 lines queued: 1 sentence, 2 not sentences"},
        {"\xB5\x62\x01\n", false, "", "1 line queued: 0 sentences, 1 not a sentence"},
        {"", true, "no sentence", ""},
        {"\r\n\n", true, "no sentence", ""},
        {"hello\n\xB5\x62", true, "no sentence in 2 lines", ""},
        {std::string(kMaxUploadBytes + 1, '$'), false, "more than 64 KB", ""},
    };
    for (const UploadCase& c : cases) {
        const auto result = check_nmea_upload(c.text, c.whole);
        if (c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<NmeaUpload>(result)) << json_string(c.text);
            EXPECT_EQ(std::get<NmeaUpload>(result).bytes, c.text);
            EXPECT_EQ(upload_reply(std::get<NmeaUpload>(result)), c.reply) << json_string(c.text);
        } else {
            ASSERT_TRUE(std::holds_alternative<UploadError>(result)) << json_string(c.text);
            EXPECT_EQ(std::get<UploadError>(result).reason.rfind(c.error, 0), 0u)
                << std::get<UploadError>(result).reason;
        }
    }
}

TEST(Loopback, OnlyAddressesOfThisMachineCount) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"localhost", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"0.0.0.0", false},
        {"::", false},
        {"192.168.1.20", false},
        {"128.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"example.org", false},
        {"", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(is_loopback_address(address), loopback) << address;
}

TEST(DriverLease, FirstWatcherToClaimDrivesUntilItLeaves) {
    DriverLease lease;
    const std::string first = lease.join(), second = lease.join();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_FALSE(lease.claim("not a token"));
    EXPECT_FALSE(lease.has_driver());
    EXPECT_TRUE(lease.claim(second));
    EXPECT_TRUE(lease.claim(second));
    EXPECT_FALSE(lease.claim(first));
    EXPECT_TRUE(lease.drives(second));
    EXPECT_FALSE(lease.drives(first));
    lease.leave(first); // a watcher leaving changes nothing
    EXPECT_TRUE(lease.drives(second));
    lease.leave(second);
    EXPECT_FALSE(lease.has_driver());
    EXPECT_FALSE(lease.claim(second)); // gone for good
    const std::string third = lease.join();
    EXPECT_TRUE(lease.claim(third));
}

TEST(PageEvents, JsonEscapesQuotesAndControls) {
    EXPECT_EQ(json_string("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
}

} // namespace
} // namespace sim::web
