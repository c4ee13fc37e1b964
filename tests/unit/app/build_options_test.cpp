// The two build options as the application sees them: which talkers count as GGA, RMC and VTG
// (GPS_TALKERS) and how far the shown time moves from UTC (LOCAL_TIME). The suite runs in every
// build of the application; its expectations follow the options that build was made with.
#include "app/build_options.h"
#include "app/sentence_batch.h"
#include "app/value_decoding.h"

#include "app_state.h"
#include "tests/unit/support/table_case.h"

#include <stdio.h>

#include <ostream>

namespace {

constexpr bool any_talker = GPS_TALKERS_ANY;

struct TalkerCase {
    const char* name;
    const char* token;
    const char* id;
    bool from_any_talker; // counts in an image built GPS_TALKERS=any
    bool from_gp_only;    // counts in an image built GPS_TALKERS=GP
};

void PrintTo(const TalkerCase& c, std::ostream* out) {
    *out << c.name;
}

class Talkers : public ::testing::TestWithParam<TalkerCase> {};

TEST_P(Talkers, SetWhatCounts) {
    const TalkerCase& c = GetParam();
    EXPECT_EQ(is_sentence(c.token, c.id), any_talker ? c.from_any_talker : c.from_gp_only);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Talkers,
    ::testing::Values(
        TalkerCase{"gp_always", example_rmc, "$GPRMC", true, true},
        TalkerCase{"gn_combined",
                   "$GNRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*7B", "$GPRMC",
                   true, false},
        TalkerCase{"gl_glonass",
                   "$GLGGA,215030.00,3412.5000,N,00905.2500,E,1,07,1.2,123.4,M,-5.6,M,,*61",
                   "$GPGGA", true, false},
        TalkerCase{"in_integrated", "$INVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*3F", "$GPVTG", true, false},
        TalkerCase{"ga_galileo",
                   "$GARMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*74", "$GPRMC",
                   true, false},
        TalkerCase{"checksum_kept",
                   "$GNRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*7C", "$GPRMC",
                   false, false},
        TalkerCase{"lower_case",
                   "$gnRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*7B", "$GPRMC",
                   false, false},
        TalkerCase{"digit_talker",
                   "$G1RMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*04", "$GPRMC",
                   false, false},
        TalkerCase{"no_dollar", "GNRMC,1,GNRMC,1", "$GPRMC", false, false},
        TalkerCase{"gn_other_type",
                   "$GNRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*3E", "$GPRMC",
                   false, false},
        TalkerCase{"other_type", "$GNVTG,12.3", "$GPRMC", false, false},
        TalkerCase{"cut_talker", "$G", "$GPRMC", false, false}),
    CaseName());

class MixedReceiver : public AppTest {};

TEST_F(MixedReceiver, GivesEachTypeItsLastPosition) {
    load_batch(
        {"$GNGGA,1", "$GNGSA,A,3", "$GPGSV,3,1", "$GLGSV,3,2", "$GPRMC,1", "$GNRMC,1", "$GNVTG,1"});
    classify_batch();
    EXPECT_EQ(GGA, any_talker ? 0 : NO_POSITION);
    EXPECT_EQ(RMC, any_talker ? 5 : 4);
    EXPECT_EQ(VTG, any_talker ? 6 : NO_POSITION);
}

// The UTC times around the ends of the UTC day and of the local day, for the built offset.
struct UtcCase {
    const char* name;
    int hh, mm, ss;
};

void PrintTo(const UtcCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr int minutes_per_day = 24 * 60;

// The local time of day, counted in minutes of the day rather than carried field by field.
int local_minutes(int utc_hh, int utc_mm) {
    const int minutes = (utc_hh * 60 + utc_mm + GPS_LOCAL_TIME_MINUTES) % minutes_per_day;
    return minutes < 0 ? minutes + minutes_per_day : minutes;
}

class LocalTime : public AppTest, public ::testing::WithParamInterface<UtcCase> {};

TEST_P(LocalTime, AddsTheOffset) {
    const UtcCase& c = GetParam();
    snprintf(GPRMC[0], sizeof GPRMC[0], "%02d%02d%02d.00", c.hh, c.mm, c.ss);
    decode_time();
    const int expected = local_minutes(c.hh, c.mm);
    EXPECT_EQ(UTC_hh, expected / 60) << GPRMC[0];
    EXPECT_EQ(UTC_mm, expected % 60) << GPRMC[0];
    EXPECT_EQ(UTC_ss, c.ss) << GPRMC[0];
}

// The local day's ends, wherever the built offset puts them in the UTC day.
constexpr int local_midnight_utc = (minutes_per_day - GPS_LOCAL_TIME_MINUTES) % minutes_per_day;
constexpr int before_local_midnight_utc =
    (local_midnight_utc + minutes_per_day - 1) % minutes_per_day;

INSTANTIATE_TEST_SUITE_P(
    Times, LocalTime,
    ::testing::Values(UtcCase{"utc_midnight", 0, 0, 0}, UtcCase{"utc_235959", 23, 59, 59},
                      UtcCase{"utc_000107", 0, 1, 7}, UtcCase{"utc_045959", 4, 59, 59},
                      UtcCase{"utc_0500", 5, 0, 0}, UtcCase{"utc_noon", 12, 0, 0},
                      UtcCase{"utc_135930", 13, 59, 30},
                      UtcCase{"midnight", local_midnight_utc / 60, local_midnight_utc % 60, 0},
                      UtcCase{"local_235959", before_local_midnight_utc / 60,
                              before_local_midnight_utc % 60, 59}),
    CaseName());

} // namespace
