// Formats and draws the status page lines through the LCD's text console.
#include "app/status_page.h"

#include "app/app_globals.h"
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

// Formats one line of red glyphs into lcd_buffer and draws it at its row.
__attribute__((format(printf, 3, 4))) static void show_line(int row, int cell_colour,
                                                            const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(lcd_buffer, sizeof lcd_buffer, format, arguments);
    va_end(arguments);
    draw_page_line(row, lcd_buffer, RGB565_RED, cell_colour);
}

// Real values are single precision; the formatted output takes them widened to double.
static double wide(float value) {
    return static_cast<double>(value);
}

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
    show_line(9, RGB565_CYAN, "Latitude Minute : %7.4f", wide(Latitude_Mnt));
}
void show_longitude_degree() {
    show_line(10, RGB565_GREEN, "Longitude Degree : %s%5d", GPRMC[5], Longitude_Deg);
}
void show_longitude_minute() {
    show_line(11, RGB565_GREEN, "Longitude Minute : %7.4f", wide(Longitude_Mnt));
}
void show_height_sea() {
    show_line(12, RGB565_CYAN, "Height above Sea : %7.1f", wide(Height_Sea));
}
void show_geo_height() {
    show_line(13, RGB565_GREEN, "Geoidal Height : %6.1f", wide(Geo_Height));
}
void show_speed_kmh() {
    show_line(15, RGB565_CYAN, "Speed(km/h) : %6.1f   %s", wide(Speed_Kmh), GPVTG[7]);
}
void show_speed_knot() {
    show_line(16, RGB565_GREEN, "Speed(knots) : %5.1f   %s", wide(Speed_Knot), GPVTG[5]);
}
void show_true_course() {
    show_line(17, RGB565_CYAN, "True Course : %5.1f   %s", wide(True_Course), GPVTG[1]);
}
void show_magnetic_course() {
    show_line(18, RGB565_GREEN, "Magnetic Course : %5.1f   %s", wide(Magnetic_Course), GPVTG[3]);
}
