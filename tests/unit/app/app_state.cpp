// Power-up state of the application for the tests.
#include "app_state.h"

#include "app/build_options.h"
#include "app/status_page.h"
#include "app/status_rows.h"
#include "recording_console.h"

#include <string.h>

void reset_app_state() {
    memset(str, 0, sizeof str);
    GGA = VTG = RMC = NO_POSITION;
    i = 0;
    memset(GPRMC, 0, sizeof GPRMC);
    memset(GPGGA, 0, sizeof GPGGA);
    memset(GPVTG, 0, sizeof GPVTG);
    ptemp1 = ptemp2 = pdest = nullptr;
    memset(str_temp2, 0, sizeof str_temp2);
    memset(str_temp3, 0, sizeof str_temp3);
    memset(str_temp4, 0, sizeof str_temp4);
    UTC_hh = UTC_mm = UTC_ss = 0;
    Latitude_Deg = Longitude_Deg = 0;
    Latitude_Mnt = Longitude_Mnt = Height_Sea = Geo_Height = 0;
    Speed_Kmh = Speed_Knot = True_Course = Magnetic_Course = 0;
    memset(lcd_buffer, 0, sizeof lcd_buffer);
    memset(page_row_length, 0, sizeof page_row_length);
#if GPS_PAGE_STATUS
    memset(status_fix_cells, 0, sizeof status_fix_cells);
    memset(status_hdop_cells, 0, sizeof status_hdop_cells);
    memset(status_date_cells, 0, sizeof status_date_cells);
    memset(status_void_cells, 0, sizeof status_void_cells);
    status_fix_void = false;
#endif
    reset_console();
}

void load_batch(std::initializer_list<const char*> tokens) {
    int k = 0;
    for (const char* token : tokens) {
        strcpy(str[k++], token);
    }
}
