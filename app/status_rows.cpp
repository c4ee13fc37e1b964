// The status rows: their texts from the field tables, formatted on every pass and drawn where
// they change.
#include "app/status_rows.h"

#include "app/build_options.h"

#if GPS_PAGE_STATUS
#include "app/app_globals.h"
#include "app/local_date.h"
#include "app/page_colours.h"
#include "app/status_page.h"
#include "lcd/tftlcd_functions.h"

#include <stddef.h>
#include <stdint.h>

char status_fix_cells[ROW_CELLS];
char status_hdop_cells[sizeof "HDOP : 10.0 moderate" - 1];
char status_date_cells[sizeof "Date : 2026-12-23" - 1];
char status_void_cells[sizeof "NO FIX" - 1];
bool status_fix_void = false;

namespace {

constexpr int latitude_degree_row = 8, longitude_minute_row = 11;

// Where each status row is drawn, in which cell colour (the glyphs are red), and what it shows.
struct StatusRow {
    uint8_t row;
    uint8_t cells;
    uint16_t cell_colour;
    char* shown;
};
enum StatusSlot { fix_slot, hdop_slot, date_slot, void_slot };
const StatusRow status_rows[] = {
    {FIX_QUALITY_ROW, sizeof status_fix_cells, RGB565_GREEN, status_fix_cells},
    {HDOP_ROW, sizeof status_hdop_cells, RGB565_CYAN, status_hdop_cells},
    {LOCAL_DATE_ROW, sizeof status_date_cells, RGB565_GREEN, status_date_cells},
    {VOID_FIX_ROW, sizeof status_void_cells, RGB565_WHITE, status_void_cells}};

// Leaves the glass of a status row as draw_page_line would (the text cut to the row's cells,
// blanks over what a longer text left), but draws only the runs of cells whose character
// changes: a glyph costs as much as a whole page line's share of the pass.
void draw_status_row(StatusSlot slot, const char* text) {
    const StatusRow& row = status_rows[slot];
    char run[ROW_CELLS + 1];
    size_t run_length = 0;
    for (size_t k = 0; k <= row.cells; ++k) {
        // Past the text: a blank where an older text was drawn, the bare glass elsewhere; past
        // the row's cells: the end of the last run.
        const char wanted = k == row.cells  ? '\0'
                            : *text != '\0' ? *text++
                            : row.shown[k]  ? ' '
                                            : '\0';
        if (wanted != '\0' && wanted != row.shown[k]) {
            run[run_length++] = wanted;
            row.shown[k] = wanted;
        } else if (run_length > 0) {
            run[run_length] = '\0';
            tftlcd_gotoxy(int(k - run_length), row.row);
            tftlcd_putsf(run, RGB565_RED, row.cell_colour, 0);
            run_length = 0;
        }
    }
}

// The rows are formatted by hand rather than by the C library's printf, which would take a
// tenth of a pass for them. Each of these writes after `out` and returns the end.
char* append(char* out, const char* text) {
    while (*text != '\0')
        *out++ = *text++;
    return out;
}

// The `width` low decimal digits of `value`, zero-padded.
char* append_digits(char* out, unsigned value, int width) {
    for (char* digit = out + width; digit != out; value /= 10)
        *--digit = char('0' + value % 10);
    return out + width;
}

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
    status_fix_void = GPRMC[1][0] == 'V' && GPRMC[1][1] == '\0';
    draw_status_row(void_slot, status_fix_void ? "NO FIX" : "");
}

void show_local_date() {
    CalendarDate date{};
    const char* text = "Date : "; // its label alone, with the blank that every date needs
    if (local_date(GPRMC[8], GPRMC[0], GPS_LOCAL_TIME_MINUTES, &date)) {
        char* out = append_digits(append(lcd_buffer, "Date : "), unsigned(date.year), 4);
        *out++ = '-';
        out = append_digits(out, unsigned(date.month), 2);
        *out++ = '-';
        *append_digits(out, unsigned(date.day), 2) = '\0';
        text = lcd_buffer;
    }
    draw_status_row(date_slot, text);
}

void show_fix_quality() {
    const char* quality = GPGGA[5];
    const bool named = quality[0] >= '0' && quality[0] <= '8' && quality[1] == '\0';
    // "Fix : %-6s Sats : %s": both fields at most FIELD_SIZE - 1 characters, well inside
    // lcd_buffer; the row is cut to its cells as it is drawn.
    char* out =
        append(append(lcd_buffer, "Fix : "), named ? quality_names[quality[0] - '0'] : quality);
    while (out < lcd_buffer + sizeof "Fix : " - 1 + 6) // the name padded to six cells
        *out++ = ' ';
    *append(append(out, " Sats : "), GPGGA[6]) = '\0';
    draw_status_row(fix_slot, lcd_buffer);
}

void show_hdop() {
    unsigned tenths = 0;
    const char* text = lcd_buffer;
    if (!tenths_of(GPGGA[7], &tenths)) {
        text = "HDOP : "; // its label alone, with the blank that every value needs
    } else if (tenths > hdop_most_tenths) {
        text = "HDOP : 9999.9+ poor";
    } else {
        // The tenths' digits, at least two, and the point slid in before the last.
        int width = 2;
        for (unsigned rest = tenths; rest >= 100; rest /= 10)
            ++width;
        char* out = append_digits(append(lcd_buffer, "HDOP : "), tenths, width);
        *out = out[-1];
        out[-1] = '.';
        *++out = ' ';
        ++out;
        *append(out, hdop_band(tenths)) = '\0';
    }
    draw_status_row(hdop_slot, text);
}

void show_status_labels() {
    // From the empty fields of power-up: the labels alone.
    show_fix_quality();
    show_hdop();
    show_local_date();
}

int status_glyph_colour(int row) {
    const bool position = row >= latitude_degree_row && row <= longitude_minute_row;
    return status_fix_void && position ? RGB565_GREY : RGB565_RED;
}
#endif
