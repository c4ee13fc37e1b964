// Formats and draws the status page lines through the LCD's text console.
#include "app/status_page.h"

#include "app/app_globals.h"
#include "app/fixed_decimals.h"
#include "app/page_colours.h"
#include "lcd/tftlcd_functions.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

unsigned char page_row_length[TEXT_ROWS];

// The console's cursor counts 41 cells a row (cells 30 to 40 lie beyond the glass's right edge)
// and wraps into the next row after them. A line keeps to its own row; the raw sentence has
// row 4 as well, the row below it that has no line of its own.
static size_t page_line_cells(int row) {
    return row == RMC_SENTENCE_ROW ? 2 * ROW_CELLS : ROW_CELLS;
}

void draw_page_line(int row, const char* text, int glyph_colour, int cell_colour) {
    // Whatever lies beyond the cells the line owns is not drawn, so no line runs on into the
    // rows of other lines, however long a token or a formatted value comes out. The raw
    // sentence is still split after it is drawn, so the cut is made on a copy.
    const size_t cells = page_line_cells(row);
    char visible[2 * ROW_CELLS + 1];
    size_t length = 0;
    for (; length < cells && text[length] != '\0'; ++length)
        visible[length] = text[length];
    visible[length] = '\0';
    tftlcd_gotoxy(0, row);
    tftlcd_putsf(visible, glyph_colour, cell_colour, 0);
    // The console has no copy of the screen and no row is cleared, so blanks paint over what a
    // longer line drawn here before left, up to the same limit.
    for (size_t k = length; k < page_row_length[row]; ++k) {
        tftlcd_putchar(' ', glyph_colour, cell_colour, 0);
    }
    page_row_length[row] = static_cast<unsigned char>(length);
}

// Formats one line of red glyphs (page_glyph_colour) into lcd_buffer and draws it at its row.
__attribute__((format(printf, 3, 4))) static void show_line(int row, int cell_colour,
                                                            const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(lcd_buffer, sizeof lcd_buffer, format, arguments);
    va_end(arguments);
    draw_page_line(row, lcd_buffer, page_glyph_colour(row), cell_colour);
}

// The "%W.Df" text of a real value (single precision, widened to double as printf takes it).
// fixed_decimals writes it where it can, rounded once: the board's C library rounds a value just
// under half a unit of the last place to one digit first and that up (0.0452 knots as 0.1).
// The C library writes the rest (not finite, or too large), whole: the largest float takes 39
// digits before the point.
struct RealText {
    char text[48];
    RealText(float value, int width, int decimals) {
        if (!fixed_decimals(text, sizeof text, value, width, decimals))
            snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(value));
    }
};

void show_rmc_sentence() {
    draw_page_line(RMC_SENTENCE_ROW, str[RMC], RGB565_BLUE, RGB565_GREEN);
}
void show_rmc_mode() {
    show_line(6, RGB565_BLUE, "%s", GPRMC[11]);
}
void show_time() {
    show_line(7, RGB565_GREEN, "%2d:%2d:%2d", UTC_hh, UTC_mm, UTC_ss);
}

void show_latitude_degree() {
    show_line(8, RGB565_CYAN, "Latitude Degree : %s%4d", GPRMC[3], Latitude_Deg);
}
void show_latitude_minute() {
    show_line(9, RGB565_CYAN, "Latitude Minute : %s", RealText(Latitude_Mnt, 7, 4).text);
}
void show_longitude_degree() {
    show_line(10, RGB565_GREEN, "Longitude Degree : %s%5d", GPRMC[5], Longitude_Deg);
}
void show_longitude_minute() {
    show_line(11, RGB565_GREEN, "Longitude Minute : %s", RealText(Longitude_Mnt, 7, 4).text);
}
void show_height_sea() {
    show_line(12, RGB565_CYAN, "Height above Sea : %s", RealText(Height_Sea, 7, 1).text);
}
void show_geo_height() {
    show_line(13, RGB565_GREEN, "Geoidal Height : %s", RealText(Geo_Height, 6, 1).text);
}
void show_speed_kmh() {
    show_line(15, RGB565_CYAN, "Speed(km/h) : %s   %s", RealText(Speed_Kmh, 6, 1).text, GPVTG[7]);
}
void show_speed_knot() {
    show_line(16, RGB565_GREEN, "Speed(knots) : %s   %s", RealText(Speed_Knot, 5, 1).text,
              GPVTG[5]);
}
void show_true_course() {
    show_line(17, RGB565_CYAN, "True Course : %s   %s", RealText(True_Course, 5, 1).text, GPVTG[1]);
}
void show_magnetic_course() {
    show_line(18, RGB565_GREEN, "Magnetic Course : %s   %s", RealText(Magnetic_Course, 5, 1).text,
              GPVTG[3]);
}
