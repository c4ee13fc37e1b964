// The local calendar date of an RMC fix: its UTC date (ddmmyy) moved with its UTC time by the
// offset of the shown time, across midnight either way, month and year ends and 29 February.
#pragma once

struct CalendarDate {
    int year;  // four digits: a receiver's 80-99 are 1980-1999, 00-79 are 2000-2079
    int month; // 1-12
    int day;   // 1-31
};

// The local date at `offset_minutes` from UTC (-720 to 840) of the moment that the RMC date
// field `ddmmyy` and time field `hhmmss` (optional decimals) give. False, with `date` as it was,
// when either field is not a real date or time of day: a date that cannot be trusted is shown
// as none at all.
bool local_date(const char* ddmmyy, const char* hhmmss, int offset_minutes, CalendarDate* date);
