// The text printf's "%W.Df" conversion makes of a float widened to double, for the page's real
// values, in a few hundred cycles: on the board the C library's conversion of a double takes
// about 16,000, most of a page's formatting.
#pragma once

#include <stddef.h>

// Writes into `out` (`size` bytes) what "%*.*f" writes for (width, decimals, value): the value
// rounded to `decimals` (0 to 4) places, the exact binary value rounding to the nearest and a tie
// to the even last digit, a '-' for a negative value (-0 and values that round to 0 included),
// spaces before it up to `width`. Returns false, and writes nothing, for a value it does not take:
// not finite, 2^32 units of the last place or more in size (429,496.7296 with 4 decimals,
// 429,496,729.6 with 1), or a text longer than `size` allows.
bool fixed_decimals(char* out, size_t size, float value, int width, int decimals);
