// Formats and draws the status page lines through the LCD's text console.
#include "app/status_page.h"

#include "app/app_globals.h"
#include "app/page_colours.h"
#include "lcd/tftlcd_functions.h"

#include <stdio.h>
#include <string.h>

unsigned char page_row_length[TEXT_ROWS];

void draw_page_line(int row, const char* text, int glyph_colour, int cell_colour) {
    tftlcd_gotoxy(0, row);
    tftlcd_putsf(text, glyph_colour, cell_colour, 0);
    // The console has no copy of the screen and no row is cleared, so blanks paint over what a
    // longer line drawn here before left; a wrapped line continues on the rows below.
    const size_t length = strlen(text);
    for (size_t k = length; k < page_row_length[row]; ++k) {
        tftlcd_putchar(' ', glyph_colour, cell_colour, 0);
    }
    page_row_length[row] = static_cast<unsigned char>(length);
}

static void show_buffer(int row, int cell_colour) {
    draw_page_line(row, lcd_buffer, RGB565_RED, cell_colour);
}

void show_rmc_sentence() {
    draw_page_line(3, str[RMC], RGB565_BLUE, RGB565_GREEN);
}

void show_rmc_mode() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "%s", GPRMC[11]);
    show_buffer(6, RGB565_BLUE);
}

void show_time() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "%2d:%2d:%2d", UTC_hh, UTC_mm, UTC_ss);
    show_buffer(7, RGB565_GREEN);
}

void show_latitude_degree() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Latitude Degree : %s%4d", GPRMC[3], Latitude_Deg);
    show_buffer(8, RGB565_CYAN);
}

void show_latitude_minute() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Latitude Minute : %7.4f",
             static_cast<double>(Latitude_Mnt));
    show_buffer(9, RGB565_CYAN);
}

void show_longitude_degree() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Longitude Degree : %s%5d", GPRMC[5], Longitude_Deg);
    show_buffer(10, RGB565_GREEN);
}

void show_longitude_minute() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Longitude Minute : %7.4f",
             static_cast<double>(Longitude_Mnt));
    show_buffer(11, RGB565_GREEN);
}

void show_height_sea() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Height above Sea : %7.1f",
             static_cast<double>(Height_Sea));
    show_buffer(12, RGB565_CYAN);
}

void show_geo_height() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Geoidal Height : %6.1f",
             static_cast<double>(Geo_Height));
    show_buffer(13, RGB565_GREEN);
}

void show_speed_kmh() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Speed(km/h) : %6.1f   %s",
             static_cast<double>(Speed_Kmh), GPVTG[7]);
    show_buffer(15, RGB565_CYAN);
}

void show_speed_knot() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Speed(knots) : %5.1f   %s",
             static_cast<double>(Speed_Knot), GPVTG[5]);
    show_buffer(16, RGB565_GREEN);
}

void show_true_course() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "True Course : %5.1f   %s",
             static_cast<double>(True_Course), GPVTG[1]);
    show_buffer(17, RGB565_CYAN);
}

void show_magnetic_course() {
    snprintf(lcd_buffer, sizeof lcd_buffer, "Magnetic Course : %5.1f   %s",
             static_cast<double>(Magnetic_Course), GPVTG[3]);
    show_buffer(18, RGB565_GREEN);
}
