// The decimal fields of the host unit tests, fed through the firmware image: the board's C
// library must read every field as the host build does, so the decoded values are read back
// from RAM by their symbols.
#include "tests/system/support/system_test.h"
#include "tests/unit/app/decimal_field_cases.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One batch of seven tokens whose every real field holds `field`; the position's minutes follow
// their degrees. No checksum: a sentence without one is taken as it is.
std::vector<uint8_t> batch_with(const std::string& field) {
    const std::string f = field;
    const std::string text = "$GPGGA,000000,,,,,1,05,1.0," + f + ",M," + f + ",M,,\r\n" +
                             "$GPVTG," + f + ",T," + f + ",M," + f + ",N," + f + ",K,A\r\n" +
                             "$GPRMC,000000,A,34" + f + ",N,009" + f + ",E,,,,,,A\r\n" +
                             "$GPGSA\r\n$GPGSV\r\n$GPGSV\r\n$GPGSV\r\n";
    return {text.begin(), text.end()};
}

constexpr const char* real_symbols[] = {"Latitude_Mnt", "Longitude_Mnt",  "Height_Sea",
                                        "Geo_Height",   "Speed_Kmh",      "Speed_Knot",
                                        "True_Course",  "Magnetic_Course"};

class DecimalOnBoard : public FirmwareTest,
                       public ::testing::WithParamInterface<DecimalFieldCase> {};

TEST_P(DecimalOnBoard, AsOnHost) {
    const DecimalFieldCase& c = GetParam();
    machine().connect_nmea(batch_with(c.field), sim::Pace::poll);
    const sim::RunResult r = machine().run_for(60);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    for (const char* name : real_symbols) {
        const float value = std::bit_cast<float>(machine().read32(machine().symbol(name)));
        EXPECT_FLOAT_EQ(value, static_cast<float>(c.value)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DecimalOnBoard, ::testing::ValuesIn(decimal_field_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
