// The options this firmware was built with, as cmake/build_options.cmake defines them, and the
// record of them that the image carries.
#pragma once

#if !defined(GPS_TALKERS_ANY) || !defined(GPS_LOCAL_TIME_MINUTES) ||                               \
    !defined(GPS_STALE_SECONDS) || !defined(GPS_PAGE_STATUS) || !defined(GPS_BUILD_OPTIONS)
#error "GPS_TALKERS_ANY, GPS_LOCAL_TIME_MINUTES, GPS_STALE_SECONDS, GPS_PAGE_STATUS, \
GPS_BUILD_OPTIONS: from the build"
#endif

// GPS_TALKERS_ANY: 1 when GGA, RMC and VTG count from any two-letter upper-case talker, 0 when
// only from GP. GPS_LOCAL_TIME_MINUTES: the offset of the shown time from UTC, -720 .. 840.
// GPS_STALE_SECONDS: 0, or the seconds without an RMC sentence after which row 19 says so.
// GPS_PAGE_STATUS: 1 when the rows the page leaves blank show the fix quality, satellites, HDOP,
// local date and a void fix (app/status_rows.h), 0 when they stay blank.

// "talkers=GP local-time=+03:30": NUL-terminated, in the flash, under a symbol of its own so that
// a tool reading the ELF can tell which build drew a screen.
extern "C" const char gps_build_options[];
