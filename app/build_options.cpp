// The record of the build options in the image (read by tools, never by the firmware itself).
#include "app/build_options.h"

extern "C" const char gps_build_options[] = GPS_BUILD_OPTIONS;
