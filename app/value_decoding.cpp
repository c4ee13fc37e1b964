// Field decoding through the scratch strings str_temp2, str_temp3 and str_temp4.
#include "app/value_decoding.h"

#include "app/app_globals.h"
#include "app/build_options.h"

#include <stdlib.h>
#include <string.h>

// Copies into `piece` at most `count` characters of `row` from index `from`, never reading past
// the row's NUL: the bytes behind it may be left over from a longer field of an earlier pass.
static void copy_piece(char* piece, const char* row, size_t from, size_t count) {
    const size_t length = strlen(row);
    if (from > length) from = length;
    if (count > length - from) count = length - from;
    memcpy(piece, row + from, count);
    piece[count] = '\0';
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the longest prefix of `text` that is a decimal number: an optional sign, digits, an
// optional point and digits, with at least one digit; 0 when there is none. NMEA 0183 writes
// every number this way, and an exponent is no part of the form ("1e5" is the number 1): a
// receiver never sends one, and a float's range would let a few characters stretch a line far
// beyond its row.
static size_t decimal_prefix_length(const char* text) {
    size_t length = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    size_t digits = 0;
    for (; is_digit(text[length]); ++length)
        ++digits;
    if (text[length] == '.') {
        ++length;
        for (; is_digit(text[length]); ++length)
            ++digits;
    }
    return digits > 0 ? length : 0;
}

// The value of the decimal number that `text` (a row or a scratch string, at most
// FIELD_SIZE - 1 characters) begins with, 0 when it begins with none. Only the decimal prefix
// reaches strtod: the C libraries read hexadecimal, infinity and NaN forms too, and the
// board's reads "0x.9" as hexadecimal with a wrongly scaled fraction.
static float real_value(const char* text) {
    char decimal[FIELD_SIZE];
    size_t length = decimal_prefix_length(text);
    if (length > FIELD_SIZE - 1) length = FIELD_SIZE - 1;
    copy_piece(decimal, text, 0, length);
    return static_cast<float>(strtod(decimal, nullptr));
}

void decode_time() {
    copy_piece(str_temp2, GPRMC[0], 0, 2);
    UTC_hh = atoi(str_temp2);
    copy_piece(str_temp2, GPRMC[0], 2, 2);
    UTC_mm = atoi(str_temp2);
    copy_piece(str_temp2, GPRMC[0], 4, 2);
    UTC_ss = atoi(str_temp2);

    // Local time is UTC moved by the built offset, its hours and minutes of the same sign. A
    // positive offset carries minutes past 59 into the next hour and wraps past midnight
    // forward; a negative one borrows an hour for minutes below 0 and wraps back. Only the
    // direction the offset moves in is tested, so fields out of range come out as they always
    // have for the +3 h 30 min this display was first built for.
    constexpr int offset_hh = GPS_LOCAL_TIME_MINUTES / 60;
    constexpr int offset_mm = GPS_LOCAL_TIME_MINUTES % 60;
    UTC_mm += offset_mm;
    UTC_hh += offset_hh;
    if constexpr (GPS_LOCAL_TIME_MINUTES >= 0) {
        if (UTC_mm > 59) {
            UTC_mm -= 60;
            ++UTC_hh;
        }
        if (UTC_hh >= 24) UTC_hh -= 24;
    } else {
        if (UTC_mm < 0) {
            UTC_mm += 60;
            --UTC_hh;
        }
        if (UTC_hh < 0) UTC_hh += 24;
    }
}

void decode_latitude() {
    copy_piece(str_temp3, GPRMC[2], 0, 2);
    Latitude_Deg = atoi(str_temp3);
    copy_piece(str_temp3, GPRMC[2], 2, FIELD_SIZE - 1);
    Latitude_Mnt = real_value(str_temp3);
}

void decode_longitude() {
    copy_piece(str_temp4, GPRMC[4], 0, 3);
    Longitude_Deg = atoi(str_temp4);
    copy_piece(str_temp2, GPRMC[4], 3, FIELD_SIZE - 1);
    Longitude_Mnt = real_value(str_temp2);
}

void decode_height_sea() {
    Height_Sea = real_value(GPGGA[8]);
}
void decode_geo_height() {
    Geo_Height = real_value(GPGGA[10]);
}
void decode_speed_kmh() {
    Speed_Kmh = real_value(GPVTG[6]);
}
void decode_speed_knot() {
    Speed_Knot = real_value(GPVTG[4]);
}
void decode_true_course() {
    True_Course = real_value(GPVTG[0]);
}
void decode_magnetic_course() {
    Magnetic_Course = real_value(GPVTG[2]);
}
