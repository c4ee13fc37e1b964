// The status rows: their texts from the field tables, each drawn only when it changes.
#include "app/status_rows.h"

#include "app/build_options.h"

#if GPS_PAGE_STATUS
#include "app/app_globals.h"
#include "app/local_date.h"
#include "app/page_colours.h"
#include "app/status_page.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

char status_fix_text[ROW_CELLS + 1];
uint32_t status_hdop_shown = 0;
uint32_t status_date_shown = 0;
bool status_fix_void = false;

namespace {

constexpr int latitude_degree_row = 8, longitude_minute_row = 11;
constexpr unsigned hdop_most_tenths = 99999; // 9999.9, far beyond any receiver's

// The fix qualities NMEA 0183 numbers 0 to 8 (GGA field 6).
const char* const quality_names[] = {"none",      "GPS",       "DGPS",   "PPS",      "RTK",
                                     "float RTK", "estimated", "manual", "simulated"};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The tenths of the decimal number (digits, point, digits) that `field` begins with, rounded
// half up from the hundredths, hdop_most_tenths + 1 beyond it; false when it begins with none.
bool tenths_of(const char* field, unsigned* tenths) {
    unsigned whole = 0, digits = 0;
    for (; is_digit(*field); ++field, ++digits)
        if (whole <= hdop_most_tenths) whole = whole * 10 + unsigned(*field - '0');
    unsigned value = whole * 10;
    if (*field == '.' && is_digit(field[1])) {
        ++digits;
        value += unsigned(field[1] - '0');
        if (field[2] >= '5' && field[2] <= '9') ++value;
    }
    if (digits == 0) return false;
    *tenths = whole > hdop_most_tenths ? hdop_most_tenths + 1 : value;
    return true;
}

} // namespace

const char* hdop_band(unsigned tenths) {
    if (tenths < 10) return "ideal";
    if (tenths <= 20) return "excellent";
    if (tenths <= 50) return "good";
    if (tenths <= 100) return "moderate";
    if (tenths <= 200) return "fair";
    return "poor";
}

void show_fix_status() {
    const bool now_void = GPRMC[1][0] == 'V' && GPRMC[1][1] == '\0';
    if (now_void != status_fix_void)
        draw_page_line(VOID_FIX_ROW, now_void ? "NO FIX" : "", RGB565_RED, RGB565_WHITE);
    status_fix_void = now_void;
}

void show_local_date() {
    CalendarDate date{};
    const bool known = local_date(GPRMC[8], GPRMC[0], GPS_LOCAL_TIME_MINUTES, &date);
    const uint32_t key = known ? uint32_t(date.year * 10000 + date.month * 100 + date.day) : 0;
    if (key == status_date_shown) return;
    lcd_buffer[0] = '\0';
    if (known)
        snprintf(lcd_buffer, sizeof lcd_buffer, "Date : %04d-%02d-%02d", date.year, date.month,
                 date.day);
    draw_page_line(LOCAL_DATE_ROW, lcd_buffer, RGB565_RED, RGB565_GREEN);
    status_date_shown = key;
}

void show_fix_quality() {
    const char* quality = GPGGA[5];
    const bool named = quality[0] >= '0' && quality[0] <= '8' && quality[1] == '\0';
    snprintf(lcd_buffer, sizeof lcd_buffer, "Fix : %-6s Sats : %s",
             named ? quality_names[quality[0] - '0'] : quality, GPGGA[6]);
    // Cut as draw_page_line cuts it, so that a change beyond the row's cells draws nothing.
    lcd_buffer[ROW_CELLS] = '\0';
    if (strncmp(lcd_buffer, status_fix_text, sizeof status_fix_text) == 0) return;
    draw_page_line(FIX_QUALITY_ROW, lcd_buffer, RGB565_RED, RGB565_GREEN);
    memcpy(status_fix_text, lcd_buffer, sizeof status_fix_text);
}

void show_hdop() {
    unsigned tenths = 0;
    const bool known = tenths_of(GPGGA[7], &tenths);
    const uint32_t key = known ? 2 + tenths : 1;
    if (key == status_hdop_shown) return;
    if (!known)
        strcpy(lcd_buffer, "HDOP :");
    else if (tenths > hdop_most_tenths)
        strcpy(lcd_buffer, "HDOP : 9999.9+ poor");
    else
        snprintf(lcd_buffer, sizeof lcd_buffer, "HDOP : %u.%u %s", tenths / 10, tenths % 10,
                 hdop_band(tenths));
    draw_page_line(HDOP_ROW, lcd_buffer, RGB565_RED, RGB565_CYAN);
    status_hdop_shown = key;
}

int status_glyph_colour(int row) {
    const bool position = row >= latitude_degree_row && row <= longitude_minute_row;
    return status_fix_void && position ? RGB565_GREY : RGB565_RED;
}
#endif
