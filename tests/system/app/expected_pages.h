// The status page each NMEA sample of data/ must leave on the screen once the firmware has
// drawn its last complete batch: per text row, the characters drawn from column 0 (a line can
// run up to cell 40, past the 30 cells the glass shows).
#pragma once

#include <array>
#include <string>

struct ExpectedPage {
    const char* name;
    const char* sample; // file in data/
    std::array<std::string, 20> drawn;
};

inline const std::array<ExpectedPage, 4> expected_pages = {{
    // A 1 Hz receiver with a fix in the NMEA 4.10 forms: RMC of 13 commas, VTG of 9; the last
    // epoch is 20:30:29 UTC, 00:00:29 local.
    {"with_fix",
     "sample-1hz.nmea",
     {"",
      "",
      "",
      "$GPRMC,203029.00,A,3541.2967,N,05123.8821",
      ",E,19.801,70.11,221226,4.9,E,A,V*76",
      "",
      "A",
      " 0: 0:29",
      "Latitude Degree : N  35",
      "Latitude Minute : 41.2967",
      "Longitude Degree : E   51",
      "Longitude Minute : 23.8821",
      "Height above Sea :  1190.4",
      "Geoidal Height :  -17.3",
      "",
      "Speed(km/h) :   36.7   K",
      "Speed(knots) :  19.8   N",
      "True Course :  70.1   T",
      "Magnetic Course :  65.2   M",
      ""}},
    // A 1 Hz receiver of the NMEA 2.3 kind: RMC ends on its mode letter and VTG on its K unit,
    // with no comma behind either; the last epoch is 12:45:09 UTC, 16:15:09 local.
    {"nmea_2_3",
     "nmea23-1hz.nmea",
     {"",
      "",
      "",
      "$GPRMC,124509.00,A,3617.6967,N,05936.7851",
      ",E,19.801,70.11,221226,5.2,E,A*07",
      "",
      "A",
      "16:15: 9",
      "Latitude Degree : N  36",
      "Latitude Minute : 17.6967",
      "Longitude Degree : E   59",
      "Longitude Minute : 36.7851",
      "Height above Sea :   985.3",
      "Geoidal Height :  -18.1",
      "",
      "Speed(km/h) :   36.7   K",
      "Speed(knots) :  19.8   N",
      "True Course :  70.1   T",
      "Magnetic Course :  64.9   M",
      ""}},
    // A receiver that has found the time but no fix: empty fields give zeros and no letters.
    {"without_fix",
     "no-fix.nmea",
     {"",
      "",
      "",
      "$GPRMC,061234.00,V,,,,,,,221226,,,N,V*02",
      "",
      "",
      "N",
      " 9:42:34",
      "Latitude Degree :    0",
      "Latitude Minute :  0.0000",
      "Longitude Degree :     0",
      "Longitude Minute :  0.0000",
      "Height above Sea :     0.0",
      "Geoidal Height :    0.0",
      "",
      "Speed(km/h) :    0.0   ",
      "Speed(knots) :   0.0   ",
      "True Course :   0.0   ",
      "Magnetic Course :   0.0   ",
      ""}},
    // A noisy line: in the last batch the fix is lost, $GPGGA fails its checksum and $GPVTG is
    // damaged, so heights and speeds stay as the batch before left them; the shorter lines are
    // padded over the longer ones drawn before.
    {"noisy_line",
     "noisy.nmea",
     {"",
      "",
      "",
      "$GPRMC,090529.00,V,,,,,,,221226,,,N,V*07 ",
      std::string(35, ' '),
      "",
      "N",
      "12:35:29",
      "Latitude Degree :    0 ",
      "Latitude Minute :  0.0000",
      "Longitude Degree :     0 ",
      "Longitude Minute :  0.0000",
      "Height above Sea :  1575.1",
      "Geoidal Height :  -21.8",
      "",
      "Speed(km/h) :   36.4   K",
      "Speed(knots) :  19.7   N",
      "True Course :  75.5   T",
      "Magnetic Course :  71.8   M",
      ""}},
}};
