// The font's layout and metrics, checked on every glyph of the table.
#include "lcd/tftlcd_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int glyphs = 97;
constexpr int blank = 0x80 - 0x20;

const unsigned char* glyph_of(char c) {
    return font8x16[static_cast<unsigned char>(c) - 0x20];
}

std::string describe(int glyph) {
    char text[40];
    std::snprintf(text, sizeof text, "glyph %d (code 0x%02X)", glyph, 0x20 + glyph);
    return text;
}

// First and last row with a set pixel; -1 for a blank glyph.
int first_row(const unsigned char* glyph) {
    for (int n = 0; n < 16; n++)
        if (glyph[n] != 0) return n;
    return -1;
}
int last_row(const unsigned char* glyph) {
    for (int n = 15; n >= 0; n--)
        if (glyph[n] != 0) return n;
    return -1;
}
bool uses_column(const unsigned char* glyph, int column) {
    for (int n = 0; n < 16; n++)
        if (glyph[n] & (0x80 >> column)) return true;
    return false;
}

TEST(Font8x16, HoldsTheGivenGlyphsByteForByte) {
    struct Given {
        int code;
        std::array<unsigned char, 16> bytes;
    };
    const Given given[] = {
        {0x20, {}},
        {0x30, {0, 0, 0x3E, 0x63, 0x63, 0x63, 0x6B, 0x6B, 0x63, 0x63, 0x63, 0x3E, 0, 0, 0, 0}},
        {0x41, {0, 0, 0x08, 0x1C, 0x36, 0x63, 0x63, 0x63, 0x7F, 0x63, 0x63, 0x63, 0, 0, 0, 0}},
        {0x7E, {0, 0, 0x3B, 0x6E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x7F, {0, 0x70, 0xD8, 0xD8, 0x70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x80, {}},
    };
    EXPECT_EQ(sizeof font8x16, 97u * 16u);
    for (const Given& g : given)
        for (int n = 0; n < 16; n++)
            EXPECT_EQ(font8x16[g.code - 0x20][n], g.bytes[n])
                << describe(g.code - 0x20) << " row " << n;
}

TEST(Font8x16, KeepsRowsFourteenAndFifteenBlankInEveryGlyph) {
    for (int g = 0; g < glyphs; g++) {
        EXPECT_EQ(font8x16[g][14], 0) << describe(g);
        EXPECT_EQ(font8x16[g][15], 0) << describe(g);
    }
}

TEST(Font8x16, SitsLettersDigitsAndMarksOnTheirRows) {
    struct Rows {
        const char* characters;
        int first, last; // -1: any
    };
    const Rows rules[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ", 2, 11},
        {"Q", 2, 13},
        {"0123456789", 2, 11},
        {"bdfhiklt", 2, 11},
        {"j", 2, 13},
        {"acemnorsuvwxz", 5, 11},
        {"gpqy", 5, 13},
        {",;$", -1, 13},
        {"_", 12, 12},
    };
    for (const Rows& rule : rules)
        for (const char* c = rule.characters; *c != 0; c++) {
            const unsigned char* glyph = glyph_of(*c);
            if (rule.first >= 0) {
                EXPECT_EQ(first_row(glyph), rule.first) << "'" << *c << "'";
            }
            EXPECT_EQ(last_row(glyph), rule.last) << "'" << *c << "'";
        }
}

TEST(Font8x16, StartsOnlyQuotesCaretGraveDegreeAboveRow2) {
    const char* high = "\"'^`\x7F";
    for (int g = 0; g < glyphs; g++) {
        const int first = first_row(font8x16[g]);
        if (std::strchr(high, 0x20 + g) != nullptr) {
            EXPECT_TRUE(first == 0 || first == 1) << describe(g) << " starts in row " << first;
        } else if (first >= 0) {
            EXPECT_GE(first, 2) << describe(g);
        }
    }
}

TEST(Font8x16, LeavesColumnZeroBlankButJoiners) {
    const char* joining = "*+-/\\_TXY\x7F";
    for (int g = 0; g < glyphs; g++) {
        const bool joins = std::strchr(joining, 0x20 + g) != nullptr;
        EXPECT_EQ(uses_column(font8x16[g], 0), joins) << describe(g);
    }
    bool column_7_used = false;
    for (int g = 0; g < glyphs; g++)
        column_7_used = column_7_used || uses_column(font8x16[g], 7);
    EXPECT_TRUE(column_7_used);
}

// The screen reader of the virtual board tells characters apart by their glyphs alone.
TEST(Font8x16, DrawsEachCharacterDifferently) {
    for (int g = 0; g < glyphs; g++) {
        EXPECT_EQ(first_row(font8x16[g]) < 0, g == 0 || g == blank) << describe(g);
        for (int other = g + 1; other < glyphs; other++)
            if (!(g == 0 && other == blank)) {
                EXPECT_NE(std::memcmp(font8x16[g], font8x16[other], 16), 0)
                    << describe(g) << " and " << describe(other);
            }
    }
}

} // namespace
