// The page's fixed-point text of a real value against the C library's "%*.*f" of the same value
// widened to double: a table of the cases that decide the digits (ties, carries into a longer
// number, the sign of values that round to 0, subnormals, the edge of what it takes), then
// sweeps over float bit patterns and over every tie in a range.
#include "app/fixed_decimals.h"

#include "tests/unit/support/table_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string library_text(float value, int width, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(value));
    return text;
}

float from_bits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct TextCase {
    const char* name;
    float value;
    int width, decimals;
    const char* text; // nullptr: not taken
};

class RealText : public testing::TestWithParam<TextCase> {};

TEST_P(RealText, AsPrintf) {
    const TextCase& c = GetParam();
    char out[24] = "untouched";
    const bool taken = fixed_decimals(out, sizeof out, c.value, c.width, c.decimals);
    if (c.text == nullptr) {
        EXPECT_FALSE(taken);
        EXPECT_STREQ(out, "untouched");
        return;
    }
    ASSERT_TRUE(taken);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(std::string(out), library_text(c.value, c.width, c.decimals));
}

constexpr float infinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, RealText,
    testing::Values(
        TextCase{"PageMinute", 41.2967f, 7, 4, "41.2967"},
        TextCase{"PageSpeed", 36.7f, 6, 1, "  36.7"},
        TextCase{"TieRoundsDownToEven", 0.25f, 5, 1, "  0.2"},
        TextCase{"TieRoundsUpToEven", 0.75f, 5, 1, "  0.8"},
        TextCase{"TieAtFourDecimals", 0.03125f, 7, 4, " 0.0312"},
        TextCase{"JustBelowTheTie", 0.35f, 5, 1, "  0.3"}, // 0.3499999940...
        // Below half a unit, however near: rounded once (the board's library rounds to one
        // digit first, 0.05, and that up).
        TextCase{"BelowHalfAUnit", 0.04517052f, 5, 1, "  0.0"},
        TextCase{"BelowHalfAUnitAtFour", -4.630881e-5f, 7, 4, "-0.0000"},
        TextCase{"CarryIntoTheWholePart", 9.96f, 5, 1, " 10.0"},
        TextCase{"CarryPastTheWidth", 99999.99f, 7, 1, "100000.0"},
        TextCase{"MinuteCarry", 59.99996f, 7, 4, "60.0000"},
        TextCase{"Negative", -17.3f, 6, 1, " -17.3"},
        TextCase{"NegativeZero", -0.0f, 5, 1, " -0.0"},
        TextCase{"NegativeRoundsToZero", -0.04f, 5, 1, " -0.0"},
        TextCase{"Zero", 0.0f, 7, 4, " 0.0000"}, TextCase{"Subnormal", 1e-40f, 7, 4, " 0.0000"},
        TextCase{"NoDecimals", 2.5f, 3, 0, "  2"}, TextCase{"NoWidth", 1190.3f, 0, 1, "1190.3"},
        TextCase{"LargestTaken", 429496.7f, 7, 4, "429496.6875"},
        TextCase{"TooManyUnits", 429497.0f, 7, 4, nullptr}, TextCase{"Large", 1e19f, 7, 1, nullptr},
        TextCase{"Infinity", infinity, 7, 1, nullptr},
        TextCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 7, 1, nullptr},
        TextCase{"FiveDecimals", 1.5f, 7, 5, nullptr},
        TextCase{"WiderThanItsRoom", 1.5f, 30, 1, nullptr}),
    CaseName{});

// Every taken text equals the library's; reports the first that does not.
void expect_library_text(float value, int width, int decimals, int& checked) {
    char out[24];
    if (!fixed_decimals(out, sizeof out, value, width, decimals)) return;
    ++checked;
    const std::string expected = library_text(value, width, decimals);
    if (expected != out) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        FAIL() << "bits 0x" << std::hex << bits << " %" << std::dec << width << '.' << decimals
               << "f: library \"" << expected << "\", fixed_decimals \"" << out << '"';
    }
}

// Float bit patterns of both signs, from the subnormals to the largest taken, a prime stride
// apart, at the page's four formats.
TEST(FixedDecimalsSweep, BitPatternsMatchTheLibrary) {
    int checked = 0;
    for (uint64_t bits = 0; bits < 0x49000000u; bits += 997) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            const float value = from_bits(static_cast<uint32_t>(bits) | sign);
            for (const auto& [width, decimals] : {std::pair{7, 4}, {7, 1}, {6, 1}, {5, 1}}) {
                expect_library_text(value, width, decimals, checked);
                if (testing::Test::HasFailure()) return;
            }
        }
    }
    EXPECT_GT(checked, 3000000);
}

// Values exactly halfway between two texts: odd multiples of 2^-2 at 1 decimal (x.25, x.75)
// and of 2^-5 at 4, up to 10^5.
TEST(FixedDecimalsSweep, EveryTieMatchesTheLibrary) {
    int checked = 0;
    for (const auto& [decimals, step] : {std::pair{1, 0.25}, {4, 0.03125}}) {
        for (double value = step; value < 1e5; value += 2 * step) {
            expect_library_text(static_cast<float>(value), 7, decimals, checked);
            expect_library_text(-static_cast<float>(value), 7, decimals, checked);
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(checked, 3000000);
}

} // namespace
