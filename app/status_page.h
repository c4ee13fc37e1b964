// The status page: thirteen lines at fixed text rows, each drawn from column 0 and redrawn on
// every pass. Each show_ function formats its line into lcd_buffer (the raw sentence excepted)
// and draws it.
#pragma once

constexpr int TEXT_ROWS = 20;
constexpr int ROW_CELLS = 41;       // cells a text row of the console counts, 30 of them visible
constexpr int RMC_SENTENCE_ROW = 3; // the raw sentence, which may run on into row 4

// Length of the line drawn last from column 0 of each text row. A shorter line drawn there is
// padded with blanks to this length, so no tail of the older line stays on the glass.
extern unsigned char page_row_length[TEXT_ROWS];

// Draws `text` from column 0 of `row` in opaque mode, padded as told above: at most the
// ROW_CELLS cells of its row (two rows for the raw sentence), the rest of a longer text not at all.
void draw_page_line(int row, const char* text, int glyph_colour, int cell_colour);

void show_rmc_sentence();     // row 3: str[RMC] as received
void show_rmc_mode();         // row 6: GPRMC row 11
void show_time();             // row 7
void show_latitude_degree();  // row 8
void show_latitude_minute();  // row 9
void show_longitude_degree(); // row 10
void show_longitude_minute(); // row 11
void show_height_sea();       // row 12
void show_geo_height();       // row 13
void show_speed_kmh();        // row 15
void show_speed_knot();       // row 16
void show_true_course();      // row 17
void show_magnetic_course();  // row 18
