// The local date of an RMC fix at the offsets at the ends of the range and two between:
// midnight either way, month ends, 28 and 29 February, year ends and centuries of the two-digit
// year, and the fields that name no date or time.
#include "app/local_date.h"

#include "tests/unit/support/table_case.h"

#include <ostream>

namespace {

// Checks the conversion of a UTC date and time plus an offset in minutes into a local calendar
// date. The table holds both sides of several rollovers and then inputs that must be refused; the
// one test handles both kinds, comparing the return value first and then the date written through
// the pointer. For a refused input the date must stay as it was before the call.
struct DateCase {
    const char* name;
    const char* ddmmyy;
    const char* hhmmss;
    int offset_minutes;
    bool known;
    int year, month, day;
};

void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

// Offsets are added to UTC, so east is positive and west negative: 3 * 60 + 30 = 210 minutes turns
// 20:30 into midnight of the next day, and -300 turns 04:59:59 into 23:59:59 of the day before.
constexpr int east_0330 = 3 * 60 + 30, west_0500 = -5 * 60, east_1400 = 14 * 60,
              west_1200 = -12 * 60;

class LocalDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(LocalDate, Follows) {
    const DateCase& c = GetParam();
    // A start value that no case expects as a result, so a write on refusal shows up.
    CalendarDate date{1, 2, 3};
    EXPECT_EQ(local_date(c.ddmmyy, c.hhmmss, c.offset_minutes, &date), c.known);
    // The zeros in the refused rows are not compared; the start value is expected instead.
    const CalendarDate want =
        c.known ? CalendarDate{c.year, c.month, c.day} : CalendarDate{1, 2, 3};
    EXPECT_EQ(date.year, want.year);
    EXPECT_EQ(date.month, want.month);
    EXPECT_EQ(date.day, want.day);
}

// The two-digit year changes century between 79 and 80: "80" is 1980 and "79" is 2079, while a
// rollover may still cross that edge, as 1 January 1980 at 11:59:59 less 12 hours gives 31
// December 1979. Second 60 is accepted as a leap second and 61 is refused; 29 February exists in
// 2028 and 2000 but not in 2027.
INSTANTIATE_TEST_SUITE_P(
    Dates, LocalDate,
    ::testing::Values(
        DateCase{"east_same_day", "150612", "120000.00", east_0330, true, 2012, 6, 15},
        DateCase{"east_before_midnight", "311226", "202959", east_0330, true, 2026, 12, 31},
        DateCase{"east_year_end", "311226", "203000.00", east_0330, true, 2027, 1, 1},
        DateCase{"east_month_end", "300426", "220000", east_0330, true, 2026, 5, 1},
        DateCase{"east_to_29_february", "280228", "220000", east_0330, true, 2028, 2, 29},
        DateCase{"east_past_28_february", "280227", "220000", east_0330, true, 2027, 3, 1},
        DateCase{"east_past_29_february", "290228", "233000", east_0330, true, 2028, 3, 1},
        DateCase{"east_leap_second", "311226", "235960", east_0330, true, 2027, 1, 1},
        DateCase{"west_year_end", "010127", "045959", west_0500, true, 2026, 12, 31},
        DateCase{"west_at_midnight", "010127", "050000", west_0500, true, 2027, 1, 1},
        DateCase{"west_to_28_february", "010327", "030000", west_0500, true, 2027, 2, 28},
        DateCase{"west_to_29_february", "010328", "030000", west_0500, true, 2028, 2, 29},
        DateCase{"west_month_end", "010526", "000000", west_0500, true, 2026, 4, 30},
        DateCase{"far_east_century", "311299", "100000", east_1400, true, 2000, 1, 1},
        DateCase{"far_east_before", "311299", "095959", east_1400, true, 1999, 12, 31},
        DateCase{"far_east_2000_leap", "280200", "100000", east_1400, true, 2000, 2, 29},
        DateCase{"far_west_to_1979", "010180", "115959", west_1200, true, 1979, 12, 31},
        DateCase{"far_west_at_midnight", "010180", "120000", west_1200, true, 1980, 1, 1},
        DateCase{"far_west_2079", "010379", "000000", west_1200, true, 2079, 2, 28},
        DateCase{"empty_date", "", "120000", east_0330, false, 0, 0, 0},
        DateCase{"short_date", "3112", "120000", east_0330, false, 0, 0, 0},
        DateCase{"long_date", "3112261", "120000", east_0330, false, 0, 0, 0},
        DateCase{"month_13", "311326", "120000", east_0330, false, 0, 0, 0},
        DateCase{"day_0", "000126", "120000", east_0330, false, 0, 0, 0},
        DateCase{"30_february", "300228", "120000", east_0330, false, 0, 0, 0},
        DateCase{"29_february_2027", "290227", "120000", east_0330, false, 0, 0, 0},
        DateCase{"31_april", "310426", "120000", east_0330, false, 0, 0, 0},
        DateCase{"letters", "15o612", "120000", east_0330, false, 0, 0, 0},
        DateCase{"signed", "+15061", "120000", east_0330, false, 0, 0, 0},
        DateCase{"empty_time", "150612", "", east_0330, false, 0, 0, 0},
        DateCase{"hour_24", "150612", "240000", east_0330, false, 0, 0, 0},
        DateCase{"minute_60", "150612", "236000", east_0330, false, 0, 0, 0},
        DateCase{"second_61", "150612", "235961", east_0330, false, 0, 0, 0},
        DateCase{"short_time", "150612", "2359", east_0330, false, 0, 0, 0},
        DateCase{"time_tail", "150612", "235959.5x", east_0330, false, 0, 0, 0}),
    CaseName());

} // namespace
