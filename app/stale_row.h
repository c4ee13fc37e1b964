// The stale-data row (built GPS_STALE_SECONDS=N, N > 0): once no RMC sentence has reached the
// page for N seconds, row 19 says for how long, red on white, redrawn each second while it
// stays so; the next page with an RMC sentence clears it.
#pragma once

constexpr int STALE_ROW = 19; // blank on the status page otherwise

// The page has just shown an RMC sentence: time counts from now, and the row is cleared.
void stale_row_rmc_shown();
// Draws the row if the last RMC sentence is N seconds old or older and the seconds shown have
// changed.
void stale_row_update();
