// The stale-data row, timed by the interval timer. "NO DATA FOR mmm s" counts whole seconds
// since the last RMC sentence the page showed (or since the first wait for a character, before
// any), up to 999; then "NO DATA FOR 999+ s".
#include "app/stale_row.h"

#include "app/build_options.h"

#if GPS_STALE_SECONDS
#include "app/page_colours.h"
#include "app/status_page.h"
#include "board/console_stream.h"
#include "board/interval_timer.h"

#include <stdint.h>
#include <stdio.h>

namespace {

constexpr uint32_t most_seconds = 999;

uint32_t rmc_shown_at = 0; // in ticks of the interval timer
bool row_shown = false;
uint32_t seconds_shown = 0;

} // namespace

void stale_row_rmc_shown() {
    rmc_shown_at = pit_ticks();
    if (!row_shown) return;
    draw_page_line(STALE_ROW, "", RGB565_RED, RGB565_WHITE); // blanks over the old text
    row_shown = false;
}

void stale_row_update() {
    // The tick count was read somewhere inside a tenth: d ticks on, as few as d - 1 whole tenths
    // may have passed. Counting those alone, the row is never early, and at most a tenth late.
    const uint32_t ticks = pit_ticks() - rmc_shown_at;
    const uint32_t seconds = (ticks > 0 ? ticks - 1 : 0) / PIT_TICKS_PER_SECOND;
    if (seconds < GPS_STALE_SECONDS || (row_shown && seconds == seconds_shown)) return;
    char text[24];
    if (seconds > most_seconds)
        snprintf(text, sizeof text, "NO DATA FOR %3u+ s", static_cast<unsigned>(most_seconds));
    else
        snprintf(text, sizeof text, "NO DATA FOR %3u s", static_cast<unsigned>(seconds));
    draw_page_line(STALE_ROW, text, RGB565_RED, RGB565_WHITE);
    row_shown = true;
    seconds_shown = seconds;
}

void console_quiet_second() {
    stale_row_update();
}
#endif
