# Build options of the firmware: cache variables with today's behaviour as default, checked when
# the build is configured and turned here, and only here, into compile definitions and into the
# text that the image records about itself (gps_build_options).
#
# A build has its own options (GPS_TALKERS, LOCAL_TIME, GPS_RECEIVE, GPS_STALE_SECONDS, GPS_PAGE);
# the host build also has a second set (OPTIONS_GPS_TALKERS, OPTIONS_LOCAL_TIME), that of the
# second firmware image that make test covers, and fixed further ones for the application's unit
# tests. A new option adds its cache variables and one block in gps_option_definitions.

set(GPS_TALKERS GP CACHE STRING
    "Talker of the GGA, RMC and VTG sentences: GP, or any (any two upper-case letters)")
set_property(CACHE GPS_TALKERS PROPERTY STRINGS GP any)
set(LOCAL_TIME +03:30 CACHE STRING
    "Offset of the shown time from UTC, +HH:MM or -HH:MM from -12:00 to +14:00")
# How USART0's characters reach the console stream: poll (the receiver's holding register, reset
# on every pass) or dma (its DMA channel fills a ring in RAM that keeps running across passes).
set(GPS_RECEIVE poll CACHE STRING "USART0 reception: poll or dma (a DMA-filled ring in RAM)")
set_property(CACHE GPS_RECEIVE PROPERTY STRINGS poll dma)
set(GPS_STALE_SECONDS 0 CACHE STRING
    "Seconds without an RMC sentence before row 19 says NO DATA FOR: 0 (off) to 999")
# What the page shows beside the specified rows: nothing (specified) or, on the rows it leaves
# blank, the fix quality, satellites, HDOP, local date and a void fix (status).
set(GPS_PAGE specified CACHE STRING
    "Page: specified, or status (fix quality, satellites, HDOP, local date, void fix)")
set_property(CACHE GPS_PAGE PROPERTY STRINGS specified status)
# How the console draws an opaque glyph: stream (one GRAM window per cell) or pixel (one window
# per pixel: the reference image that the streamed frames are compared with).
set(TFTLCD_GLYPHS stream CACHE STRING "Opaque glyphs: stream (one GRAM window per cell) or pixel")
set_property(CACHE TFTLCD_GLYPHS PROPERTY STRINGS stream pixel)

# two_valued_option(VARIABLE DEFAULT OTHER DEFINE KEY), inside gps_option_definitions:
# ${prefix}VARIABLE is DEFAULT (or unset) or OTHER; DEFINE is 0 or 1 accordingly, and the record
# names KEY=OTHER only for OTHER.
macro(two_valued_option variable default other define key)
  set(value "${${prefix}${variable}}")
  if(value STREQUAL "${other}")
    list(APPEND definitions ${define}=1)
    list(APPEND record "${key}=${other}")
  elseif(value MATCHES "^(${default})?$")
    list(APPEND definitions ${define}=0)
  else()
    message(FATAL_ERROR "${prefix}${variable} is '${value}': it must be ${default} or ${other}")
  endif()
endmacro()

# gps_option_definitions(OUT PREFIX): checks ${PREFIX}GPS_TALKERS, ${PREFIX}LOCAL_TIME,
# ${PREFIX}GPS_RECEIVE (poll when unset), ${PREFIX}GPS_STALE_SECONDS (0 when unset),
# ${PREFIX}GPS_PAGE (specified when unset) and ${PREFIX}TFTLCD_GLYPHS (stream when unset) and
# sets OUT to their compile definitions; a malformed value stops the configure step. The record
# names the reception, the stale row, the page and the glyph path only when they are not the
# default, so the default image stays as it was.
function(gps_option_definitions out prefix)
  set(definitions)
  set(record)

  set(talkers ${${prefix}GPS_TALKERS})
  if(talkers STREQUAL "GP")
    list(APPEND definitions GPS_TALKERS_ANY=0)
  elseif(talkers STREQUAL "any")
    list(APPEND definitions GPS_TALKERS_ANY=1)
  else()
    message(FATAL_ERROR "${prefix}GPS_TALKERS is '${talkers}': it must be GP or any")
  endif()
  list(APPEND record "talkers=${talkers}")

  set(local_time ${${prefix}LOCAL_TIME})
  set(accepted "+HH:MM or -HH:MM, whole minutes from -12:00 to +14:00, e.g. +03:30, -05:00")
  if(NOT local_time MATCHES "^([+-])([0-9][0-9]):([0-5][0-9])$")
    message(FATAL_ERROR "${prefix}LOCAL_TIME is '${local_time}': it must be ${accepted}")
  endif()
  math(EXPR minutes "${CMAKE_MATCH_2} * 60 + ${CMAKE_MATCH_3}")
  if(CMAKE_MATCH_1 STREQUAL "-")
    math(EXPR minutes "-${minutes}")
  endif()
  if(minutes LESS -720 OR minutes GREATER 840)
    message(FATAL_ERROR "${prefix}LOCAL_TIME is '${local_time}': it must be ${accepted}")
  endif()
  list(APPEND definitions GPS_LOCAL_TIME_MINUTES=${minutes})
  list(APPEND record "local-time=${local_time}")

  two_valued_option(GPS_RECEIVE poll dma GPS_RECEIVE_DMA receive)

  set(stale "${${prefix}GPS_STALE_SECONDS}")
  if(stale STREQUAL "")
    set(stale 0)
  endif()
  if(NOT stale MATCHES "^[0-9]+$" OR stale GREATER 999)
    message(FATAL_ERROR
        "${prefix}GPS_STALE_SECONDS is '${stale}': it must be a whole number of seconds, 0 to 999")
  endif()
  math(EXPR stale "${stale}") # 007 is 7
  list(APPEND definitions GPS_STALE_SECONDS=${stale})
  if(stale GREATER 0)
    list(APPEND record "stale=${stale}s")
  endif()

  two_valued_option(GPS_PAGE specified status GPS_PAGE_STATUS page)

  set(glyphs "${${prefix}TFTLCD_GLYPHS}")
  if(glyphs STREQUAL "pixel")
    list(APPEND definitions TFTLCD_PIXEL_GLYPHS=1)
    list(APPEND record "glyphs=pixel")
  elseif(NOT glyphs MATCHES "^(stream)?$")
    message(FATAL_ERROR "${prefix}TFTLCD_GLYPHS is '${glyphs}': it must be stream or pixel")
  endif()

  list(JOIN record " " record)
  list(APPEND definitions "GPS_BUILD_OPTIONS=\"${record}\"")
  set(${out} ${definitions} PARENT_SCOPE)
endfunction()

gps_option_definitions(GPS_OPTION_DEFINES "")

if(NOT GPS_TARGET_BUILD)
  set(OPTIONS_GPS_TALKERS any CACHE STRING "GPS_TALKERS of the second image that make test covers")
  set(OPTIONS_LOCAL_TIME -05:00 CACHE STRING "LOCAL_TIME of the second image that make test covers")
  gps_option_definitions(GPS_SECOND_OPTION_DEFINES OPTIONS_)
  # A third set for the host's unit tests only: a negative offset with minutes (Newfoundland),
  # the one kind of offset that borrows an hour, with GP talkers.
  set(HALF_HOUR_WEST_GPS_TALKERS GP)
  set(HALF_HOUR_WEST_LOCAL_TIME -03:30)
  gps_option_definitions(GPS_HALF_HOUR_WEST_OPTION_DEFINES HALF_HOUR_WEST_)
  # The status page's rows, as the arm-status image has them.
  set(STATUS_PAGE_GPS_TALKERS GP)
  set(STATUS_PAGE_LOCAL_TIME +03:30)
  set(STATUS_PAGE_GPS_PAGE status)
  gps_option_definitions(GPS_STATUS_PAGE_OPTION_DEFINES STATUS_PAGE_)
endif()
