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
    std::string bytes_or_error; // the bytes for USART0, or the start of the reason
    std::string reply;          // accepted: what the page is told
};

TEST(NmeaUpload, TakesSentencesLineByLineAndCountsTheRest) {
    const std::string longest = "$GPGGA," + std::string(73, '1'); // 82 with its CR LF
    const UploadCase cases[] = {
        {"$GPGGA,1*00", "$GPGGA,1*00\r\n", "1 sentence queued"},
        {"$GPGGA,1\n\n$GPVTG,2\r\n", "$GPGGA,1\r\n$GPVTG,2\r\n", "2 sentences queued"},
        {"$GPGGA,1\r$GPVTG,2\r\r\n", "$GPGGA,1\r\n$GPVTG,2\r\n", "2 sentences queued"},
        {"!AIVDM,1", "!AIVDM,1\r\n", "1 sentence queued"},
        {longest, longest + "\r\n", "1 sentence queued"},
        {"$GPGGA,1\nGPVTG,2", "$GPGGA,1\r\n",
         "1 sentence queued, 1 line skipped: 1 not a sentence"},
        {"$GPGGA,1\n$GPGGA,\t2", "$GPGGA,1\r\n",
         "1 sentence queued, 1 line skipped: 1 not a sentence"},
        {"$GPGGA,\xC3\xA9\n$GPVTG,2", "$GPVTG,2\r\n",
         "1 sentence queued, 1 line skipped: 1 not a sentence"},
        {longest + "1\n$GPVTG,2\n" + longest + "22\n\xB5\x62\x01\n   \n", "$GPVTG,2\r\n",
         "1 sentence queued, 3 lines skipped: 2 longer than 82 characters, 1 not a sentence"},
        {"\xB5\x62$GPGGA,1\nhello\n$GPVTG,2", "$GPVTG,2\r\n",
         "1 sentence queued, 2 lines skipped: 2 not sentences"},
        {"", "no sentence", ""},
        {"\r\n\n", "no sentence", ""},
        {"hello\n" + longest + "1",
         "no sentence, 2 lines skipped: 1 longer than 82 characters, 1 not a sentence", ""},
        {std::string(kMaxUploadBytes + 1, '$'), "more than 64 KB", ""},
    };
    for (const UploadCase& c : cases) {
        const auto result = check_nmea_upload(c.text);
        if (!c.reply.empty()) {
            ASSERT_TRUE(std::holds_alternative<NmeaUpload>(result)) << json_string(c.text);
            EXPECT_EQ(std::get<NmeaUpload>(result).bytes, c.bytes_or_error) << json_string(c.text);
            EXPECT_EQ(upload_reply(std::get<NmeaUpload>(result)), c.reply) << json_string(c.text);
        } else {
            ASSERT_TRUE(std::holds_alternative<UploadError>(result)) << json_string(c.text);
            EXPECT_EQ(std::get<UploadError>(result).reason.rfind(c.bytes_or_error, 0), 0u)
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
