// Calendar arithmetic of the local date: one day forward or back at most, as an offset of at
// most 14 hours can move a time of day.
#include "app/local_date.h"

namespace {

constexpr int minutes_per_day = 24 * 60;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The two decimal digits at `text`, or -1.
int two_digits(const char* text) {
    if (!is_digit(text[0]) || !is_digit(text[1])) return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// Every fourth year from 1904 to 2096 (2000 is one), which holds all a two-digit year can name.
bool leap_year(int year) {
    return (year & 3) == 0;
}

int days_in_month(int month, int year) {
    static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// ddmmyy, six digits and nothing after them, naming a day that exists.
bool utc_date(const char* ddmmyy, CalendarDate* date) {
    // Each pair only when the one before it was digits: a shorter field ends at its NUL.
    const int day = two_digits(ddmmyy), month = day < 0 ? -1 : two_digits(ddmmyy + 2);
    const int yy = month < 0 ? -1 : two_digits(ddmmyy + 4);
    if (yy < 0 || ddmmyy[6] != '\0') return false;
    const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(month, year)) return false;
    *date = {year, month, day};
    return true;
}

// Minutes of the UTC day from hhmmss, then nothing or a point and decimals; -1 when the field
// is no time of day (a leap second's 60 is one).
int utc_minutes(const char* hhmmss) {
    const int hh = two_digits(hhmmss), mm = hh < 0 ? -1 : two_digits(hhmmss + 2);
    const int ss = mm < 0 ? -1 : two_digits(hhmmss + 4);
    if (ss < 0 || hh > 23 || mm > 59 || ss > 60) return -1;
    const char* rest = hhmmss + 6;
    if (*rest == '.') {
        ++rest;
        while (is_digit(*rest))
            ++rest;
    }
    return *rest == '\0' ? hh * 60 + mm : -1;
}

void next_day(CalendarDate* date) {
    if (date->day < days_in_month(date->month, date->year)) {
        ++date->day;
    } else if (date->month < 12) {
        date->day = 1;
        ++date->month;
    } else {
        *date = {date->year + 1, 1, 1};
    }
}

void previous_day(CalendarDate* date) {
    if (date->day > 1) {
        --date->day;
    } else if (date->month > 1) {
        --date->month;
        date->day = days_in_month(date->month, date->year);
    } else {
        *date = {date->year - 1, 12, 31};
    }
}

} // namespace

bool local_date(const char* ddmmyy, const char* hhmmss, int offset_minutes, CalendarDate* date) {
    CalendarDate utc;
    const int minutes = utc_minutes(hhmmss);
    if (minutes < 0 || !utc_date(ddmmyy, &utc)) return false;
    const int local = minutes + offset_minutes;
    if (local < 0)
        previous_day(&utc);
    else if (local >= minutes_per_day)
        next_day(&utc);
    *date = utc;
    return true;
}
