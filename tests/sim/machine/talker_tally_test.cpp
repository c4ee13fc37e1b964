// The talker tally: which lines the firmware read count as sentences the GP-only image leaves
// unshown, how they are counted, and when it has nothing to say.
#include "sim/machine/talker_tally.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* gp_image = "talkers=GP local-time=+03:30";
constexpr const char* any_image = "talkers=any local-time=-05:00";
constexpr const char* advice = " read and not shown: this image shows talkers=GP; build it with "
                               "GPS_TALKERS=any (README: Choosing the build options)";

// Checksums computed over the text between '$' and '*'.
constexpr const char* gn_rmc =
    "$GNRMC,050019.00,A,4042.8593,N,07400.6742,W,19.2,72.5,241226,,,A*55";
constexpr const char* gn_gga =
    "$GNGGA,050019.00,4042.8593,N,07400.6742,W,1,09,0.9,10.7,M,-32.9,M,,*7F";
constexpr const char* in_vtg = "$INVTG,72.5,T,85.4,M,19.2,N,35.5,K,A*33";
constexpr const char* gp_rmc = "$GPRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*65";

struct TallyCase {
    const char* name;
    std::vector<std::string> lines; // as the firmware read them
    std::optional<std::string> options;
    std::string said; // the counts before the advice; "" for silence
};

void PrintTo(const TallyCase& c, std::ostream* out) {
    *out << c.name;
}

class Tally : public testing::TestWithParam<TallyCase> {};

TEST_P(Tally, CountsWhatIsNotShown) {
    sim::TalkerTally tally;
    for (const std::string& line : GetParam().lines)
        tally.count(sim::Event{"USART0", sim::EventWhat::line_received, 0, line});
    const std::string expected = GetParam().said.empty() ? "" : GetParam().said + advice;
    EXPECT_EQ(tally.explanation(GetParam().options), expected);
}

const std::string crlf = "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, Tally,
    testing::Values(
        TallyCase{"by_type",
                  {gn_gga + crlf, gn_rmc + crlf, gn_gga + crlf},
                  gp_image,
                  "1 $GNRMC, 2 $GNGGA"},
        TallyCase{"talker_order",
                  {in_vtg + crlf, gn_rmc + crlf, gn_gga + crlf},
                  gp_image,
                  "1 $GNRMC, 1 $GNGGA, 1 $INVTG"},
        TallyCase{
            "two_on_a_line", {std::string(gn_rmc) + "  " + gn_rmc + crlf}, gp_image, "2 $GNRMC"},
        TallyCase{"no_record_is_gp", {gn_rmc + crlf}, std::nullopt, "1 $GNRMC"},
        TallyCase{"any_image", {gn_rmc + crlf, in_vtg + crlf}, any_image, ""},
        TallyCase{"gp_alone_silent", {gp_rmc + crlf}, gp_image, ""},
        TallyCase{
            "bad_checksum", {std::string(gn_rmc, 20) + "9" + (gn_rmc + 21) + crlf}, gp_image, ""},
        TallyCase{"lost_characters", {"$GNRMC,0500~~~~*5B" + crlf}, gp_image, ""},
        TallyCase{"no_checksum", {"$GNVTG,72.5,T,85.4,M" + crlf}, gp_image, "1 $GNVTG"},
        TallyCase{"other_types", {"$GNGSA,A,3*2E" + crlf, "$GLGSV,1,1,00*65" + crlf}, gp_image, ""},
        TallyCase{"lower_case", {"$gnRMC,1*00" + crlf}, gp_image, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TallyEvents, OnlyUsart0sLinesCount) {
    sim::TalkerTally tally;
    tally.count(sim::Event{"USART1", sim::EventWhat::line_received, 0, gn_rmc + crlf});
    tally.count(sim::Event{"USART0", sim::EventWhat::overrun, 3, gn_rmc});
    EXPECT_EQ(tally.explanation(gp_image), "");
}

} // namespace
