// The status rows (built GPS_PAGE=status), on rows the page leaves blank: fix quality and
// satellites (row 0), HDOP (row 1), the local date (row 5) and a void fix (row 14). Their labels
// are drawn once at power-up, and a pass draws only the cells whose character changes, so that
// no page costs much more than the page without them.
#pragma once

#include "app/status_page.h"

#include <stdint.h>

constexpr int FIX_QUALITY_ROW = 0;
constexpr int HDOP_ROW = 1;
constexpr int LOCAL_DATE_ROW = 5;
constexpr int VOID_FIX_ROW = 14;

// What each status row shows on the glass, cell by cell, as far as its longest text reaches:
// '\0' where no text of the row has reached (the cleared glass), else the character drawn there
// in the row's colours. All '\0' at power-up.
extern char status_fix_cells[ROW_CELLS];
extern char status_hdop_cells[sizeof "HDOP : 10.0 moderate" - 1];
extern char status_date_cells[sizeof "Date : 2026-12-23" - 1];
extern char status_void_cells[sizeof "NO FIX" - 1];
extern bool status_fix_void; // the last RMC sentence said V

// The labels of the fix, HDOP and date rows ("Fix :        Sats : ", "HDOP : ", "Date : "),
// drawn from the empty fields of power-up once the glass is cleared.
void show_status_labels();

// Row 14 from GPRMC row 1 (the status): "NO FIX", red on white, for V; blank otherwise. A void
// fix greys the latitude and longitude rows drawn after it (status_glyph_colour).
void show_fix_status();
// Row 5: "Date : 2026-12-23" from GPRMC row 8 (ddmmyy) and row 0 (the UTC time), moved as the
// shown time is; "Date :" alone when either field is no date or time.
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
