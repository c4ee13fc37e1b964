// Decoding of the time, the position, the heights, the speeds and the courses from their rows.
#include "app/value_decoding.h"

#include "app/field_splitter.h"
#include "app_state.h"
#include "decimal_field_cases.h"
#include "tests/unit/support/table_case.h"

#include <string.h>

#include <ostream>
#include <string>

namespace {

// Writes `now` over a row that held `before`, as the splitter does: the bytes behind the new
// NUL still hold the tail of the older field.
void overwrite_row(char* row, const char* before, const char* now) {
    strcpy(row, before);
    strcpy(row, now);
}

struct TimeCase {
    const char* name;
    const char* before;
    const char* utc;
    int hh, mm, ss;
};

void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.name;
}

class Clock : public AppTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(Clock, IsUtcPlus0330) {
    const TimeCase& c = GetParam();
    overwrite_row(GPRMC[0], c.before, c.utc);
    decode_time();
    EXPECT_EQ(UTC_hh, c.hh);
    EXPECT_EQ(UTC_mm, c.mm);
    EXPECT_EQ(UTC_ss, c.ss);
}

INSTANTIATE_TEST_SUITE_P(
    Times, Clock,
    ::testing::Values(TimeCase{"minutes_carry_to_next_day", "", "215030.00", 1, 20, 30},
                      TimeCase{"before_local_midnight", "", "202959", 23, 59, 59},
                      TimeCase{"local_midnight", "", "203000", 0, 0, 0},
                      TimeCase{"utc_midnight", "", "000000", 3, 30, 0},
                      TimeCase{"last_utc_second", "", "235959.999", 3, 29, 59},
                      TimeCase{"an_empty_field", "", "", 3, 30, 0},
                      TimeCase{"pairs_past_a_short_row", "", "215", 0, 35, 0},
                      TimeCase{"ignores_older_longer_field", "215030.00", "21", 0, 30, 0}),
    CaseName());

struct PositionCase {
    const char* name;
    const char* before;
    const char* latitude;
    const char* longitude;
    int lat_deg;
    float lat_mnt;
    int lon_deg;
    float lon_mnt;
};

void PrintTo(const PositionCase& c, std::ostream* out) {
    *out << c.name;
}

class Position : public AppTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Position, IsDegreesAndMinutes) {
    const PositionCase& c = GetParam();
    overwrite_row(GPRMC[2], c.before, c.latitude);
    overwrite_row(GPRMC[4], c.before, c.longitude);
    decode_latitude();
    decode_longitude();
    EXPECT_EQ(Latitude_Deg, c.lat_deg);
    EXPECT_FLOAT_EQ(Latitude_Mnt, c.lat_mnt);
    EXPECT_EQ(Longitude_Deg, c.lon_deg);
    EXPECT_FLOAT_EQ(Longitude_Mnt, c.lon_mnt);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Position,
    ::testing::Values(
        PositionCase{"whole_fields", "", "3412.5000", "00905.2500", 34, 12.5f, 9, 5.25f},
        PositionCase{"float_precision", "", "3541.1234", "05123.4567", 35, 41.1234f, 51, 23.4567f},
        PositionCase{"empty_fields", "", "", "", 0, 0.0f, 0, 0.0f},
        PositionCase{"one_character", "", "4", "4", 4, 0.0f, 4, 0.0f},
        PositionCase{"degrees_only", "", "34", "009", 34, 0.0f, 9, 0.0f},
        PositionCase{"short_after_long", "99999.9999", "4", "4", 4, 0.0f, 4, 0.0f}),
    CaseName());

struct RealCase {
    const char* name;
    const char* gga;
    const char* vtg;
    float height_sea, geo_height, speed_kmh, speed_knot, true_course, magnetic_course;
};

void PrintTo(const RealCase& c, std::ostream* out) {
    *out << c.name;
}

class RealValues : public AppTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealValues, ComeFromTheirRows) {
    const RealCase& c = GetParam();
    strcpy(str[0], c.gga);
    split_fields(str[0], GPGGA, 13);
    strcpy(str[1], c.vtg);
    split_fields(str[1], GPVTG, 10);
    decode_height_sea();
    decode_geo_height();
    decode_speed_kmh();
    decode_speed_knot();
    decode_true_course();
    decode_magnetic_course();
    EXPECT_FLOAT_EQ(Height_Sea, c.height_sea);
    EXPECT_FLOAT_EQ(Geo_Height, c.geo_height);
    EXPECT_FLOAT_EQ(Speed_Kmh, c.speed_kmh);
    EXPECT_FLOAT_EQ(Speed_Knot, c.speed_knot);
    EXPECT_FLOAT_EQ(True_Course, c.true_course);
    EXPECT_FLOAT_EQ(Magnetic_Course, c.magnetic_course);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, RealValues,
    ::testing::Values(RealCase{"numbers", example_gga, example_vtg, 123.4f, -5.6f, 0.9f, 0.5f,
                               12.3f, 10.1f},
                      RealCase{"non_numbers_0", "$GPGGA,,,,,,0,00,99.99,,M,x,M,,*00",
                               "$GPVTG,,T,-,M,,N,abc,K,N*00", 0, 0, 0, 0, 0, 0},
                      RealCase{"out_of_range", "$GPGGA,,,,,,1,05,1.0,-431.5,M,99999,M,,*00",
                               "$GPVTG,400.0,T,-3,M,-3,N,1234.5,K,A*00", -431.5f, 99999.0f, 1234.5f,
                               -3.0f, 400.0f, -3.0f}),
    CaseName());

// Every real value of the page, each from its own row: the position's minutes follow the
// degrees in their row, the other fields fill theirs alone.
struct RealField {
    const char* label;
    char* row;
    const char* degrees;
    void (*decode)();
    const float* value;
};

const RealField real_fields[] = {
    {"Latitude_Mnt", GPRMC[2], "34", decode_latitude, &Latitude_Mnt},
    {"Longitude_Mnt", GPRMC[4], "009", decode_longitude, &Longitude_Mnt},
    {"Height_Sea", GPGGA[8], "", decode_height_sea, &Height_Sea},
    {"Geo_Height", GPGGA[10], "", decode_geo_height, &Geo_Height},
    {"Speed_Kmh", GPVTG[6], "", decode_speed_kmh, &Speed_Kmh},
    {"Speed_Knot", GPVTG[4], "", decode_speed_knot, &Speed_Knot},
    {"True_Course", GPVTG[0], "", decode_true_course, &True_Course},
    {"Magnetic_Course", GPVTG[2], "", decode_magnetic_course, &Magnetic_Course},
};

class Field : public AppTest, public ::testing::WithParamInterface<DecimalFieldCase> {};

TEST_P(Field, ReadsAsDecimal) {
    const DecimalFieldCase& c = GetParam();
    for (const RealField& f : real_fields) {
        strcpy(f.row, (std::string(f.degrees) + c.field).c_str());
        f.decode();
        EXPECT_FLOAT_EQ(*f.value, static_cast<float>(c.value)) << f.label << " from " << f.row;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Field, ::testing::ValuesIn(decimal_field_cases), CaseName());

} // namespace
