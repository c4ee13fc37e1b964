// One pass of the status page over the batch just read, in the order the page is drawn: each
// value decoded just before its line.
#include "app/page_pass.h"

#include "app/app_globals.h"
#include "app/build_options.h"
#include "app/field_splitter.h"
#include "app/sentence_batch.h"
#include "app/stale_row.h"
#include "app/status_page.h"
#include "app/status_rows.h"
#include "app/value_decoding.h"

void show_batch() {
    classify_batch();

    // A type missing from this batch is neither split nor drawn: its lines keep what they
    // showed, rather than showing whatever token its old position now names.
    const bool rmc_found = sentence_in_batch(RMC, "$GPRMC");
    const bool gga_found = sentence_in_batch(GGA, "$GPGGA");
    const bool vtg_found = sentence_in_batch(VTG, "$GPVTG");

    if (rmc_found) {
        show_rmc_sentence();
        split_fields(str[RMC], GPRMC, 13);
        show_rmc_mode();
#if GPS_STALE_SECONDS
        stale_row_rmc_shown();
#endif
    }
    if (gga_found) {
        split_fields(str[GGA], GPGGA, 13);
    }
    if (rmc_found) {
#if GPS_PAGE_STATUS
        show_fix_status();
#endif
        decode_time();
        show_time();
#if GPS_PAGE_STATUS
        show_local_date();
#endif
        decode_latitude();
        show_latitude_degree();
        show_latitude_minute();
        decode_longitude();
        show_longitude_degree();
        show_longitude_minute();
    }
    if (gga_found) {
        decode_height_sea();
        show_height_sea();
        decode_geo_height();
        show_geo_height();
#if GPS_PAGE_STATUS
        show_fix_quality();
        show_hdop();
#endif
    }
    if (vtg_found) {
        split_fields(str[VTG], GPVTG, 10);
        decode_speed_kmh();
        show_speed_kmh();
        decode_speed_knot();
        show_speed_knot();
        decode_true_course();
        show_true_course();
        decode_magnetic_course();
        show_magnetic_course();
    }
#if GPS_STALE_SECONDS
    stale_row_update();
#endif
}
