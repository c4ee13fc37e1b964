// The status rows (built GPS_PAGE=status), on rows the page leaves blank: fix quality and
// satellites (row 0), HDOP (row 1), the local date (row 5) and a void fix (row 14). Each row
// is drawn only when what it shows changes, so that a page whose fix stays the same costs little
// more than the page without them.
#pragma once

#include "app/status_page.h"

#include <stdint.h>

constexpr int FIX_QUALITY_ROW = 0;
constexpr int HDOP_ROW = 1;
constexpr int LOCAL_DATE_ROW = 5;
constexpr int VOID_FIX_ROW = 14;

// What each row shows now, as little as tells it apart; all rows blank at power-up: the fix row's
// text as draw_page_line cuts it, the others as a key, 0 for a blank row.
extern char status_fix_text[ROW_CELLS + 1];
extern uint32_t status_hdop_shown; // 1: "HDOP :" alone; 2 + tenths otherwise
extern uint32_t status_date_shown; // yyyymmdd
extern bool status_fix_void;       // the last RMC sentence said V

// Row 14 from GPRMC row 1 (the status): "NO FIX", red on white, for V; blank otherwise. A void
// fix greys the latitude and longitude rows drawn after it (status_glyph_colour).
void show_fix_status();
// Row 5: "Date : 2026-12-23" from GPRMC row 8 (ddmmyy) and row 0 (the UTC time), moved as the
// shown time is; blank when either field is no date or time.
void show_local_date();
// Row 0: "Fix : GPS    Sats : 07" from GPGGA rows 5 (fix quality) and 6 (satellites used).
void show_fix_quality();
// Row 1: "HDOP : 0.9 ideal" from GPGGA row 7, rounded half up to one decimal, "9999.9+" above
// that; "HDOP :" alone when the field begins with no decimal number (a receiver without a fix
// sends it empty).
void show_hdop();

// The glyph colour of a page line at `row`: grey on the position rows of a void fix, red
// everywhere else.
int status_glyph_colour(int row);

// The word for an HDOP of `tenths` tenths: ideal below 1, then excellent, good, moderate and fair
// up to 2, 5, 10 and 20, poor above.
const char* hdop_band(unsigned tenths);
