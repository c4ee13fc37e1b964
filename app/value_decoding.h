// Conversion of the field tables into the values the status page shows. Empty or non-numeric
// fields give 0; nothing is range-checked. A real value is the decimal number a field begins
// with (sign, digits, point, digits), on the board as on the host.
#pragma once

// Local time of day from GPRMC row 0 (hhmmss, decimals ignored), moved by the offset the
// firmware was built with (LOCAL_TIME, +3 h 30 min by default).
void decode_time();
// Latitude_Deg and Latitude_Mnt from GPRMC row 2 (ddmm.mmmm).
void decode_latitude();
// Longitude_Deg and Longitude_Mnt from GPRMC row 4 (dddmm.mmmm).
void decode_longitude();
// Height_Sea from GPGGA row 8, Geo_Height from GPGGA row 10.
void decode_height_sea();
void decode_geo_height();
// From GPVTG: Speed_Kmh row 6, Speed_Knot row 4, True_Course row 0, Magnetic_Course row 2.
void decode_speed_kmh();
void decode_speed_knot();
void decode_true_course();
void decode_magnetic_course();
