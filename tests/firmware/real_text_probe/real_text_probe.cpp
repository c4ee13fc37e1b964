// A board image for the real-value text test: fixed_decimals against the board's own C library
// ("%*.*f" of the value widened to double) over float bit patterns of both signs and over ties
// at 1 and 4 decimals, at the page's formats. The counts stay in globals for the test to read
// once main reaches real_text_done().
//
// The library rounds twice below one unit of the last place: to one significant digit first,
// then that digit to the places asked for, so a value from 0.45 to 0.5 of a unit comes out as
// 1 unit (0.0452 as "0.1" at one decimal). fixed_decimals rounds once, as the host's library
// does; those values are left out.
#include "app/fixed_decimals.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

volatile uint32_t real_text_checked = 0;
volatile uint32_t real_text_mismatches = 0;     // apart from the library's double rounding
volatile uint32_t real_text_first_mismatch = 0; // the float's bits
char real_text_first_texts[2][64];              // its texts: fixed_decimals, the library

namespace {

void check(float value, int width, int decimals) {
    char fixed[24], library[64];
    if (!fixed_decimals(fixed, sizeof fixed, value, width, decimals)) return;
    snprintf(library, sizeof library, "%*.*f", width, decimals, static_cast<double>(value));
    real_text_checked = real_text_checked + 1;
    if (strcmp(fixed, library) == 0) return;
    const float size = value < 0 ? -value : value, unit = decimals == 4 ? 1e-4f : 0.1f;
    if (size >= 0.45f * unit && size < 0.5f * unit) return; // the library's double rounding
    if (real_text_mismatches == 0) {
        memcpy(const_cast<uint32_t*>(&real_text_first_mismatch), &value, 4);
        strcpy(real_text_first_texts[0], fixed);
        strcpy(real_text_first_texts[1], library);
    }
    real_text_mismatches = real_text_mismatches + 1;
}

void check_formats(float value) {
    check(value, 7, 4);
    check(value, 5, 1);
}

} // namespace

// Where the test stops the run: a call the compiler keeps.
extern "C" __attribute__((noinline)) void real_text_done() {
    __asm__ volatile("");
}

int main() {
    for (uint32_t bits = 0; bits < 0x49000000u; bits += 0x49000000u / 1500 + 1) {
        float value;
        memcpy(&value, &bits, sizeof value);
        check_formats(value);
        check_formats(-value);
    }
    // The floats from 0.4 to 0.55 of a unit, a few a step apart.
    for (float size = 0.04f; size < 0.055f; size += 0.0001f) {
        check(size, 5, 1);
        check(size / 1000, 7, 4);
    }
    // Odd multiples of 2^-2 (ties at 1 decimal) and of 2^-5 (at 4).
    for (uint32_t k = 1; k < 2000; k += 2) {
        check(static_cast<float>(k) / 4, 5, 1);
        check(static_cast<float>(k) / 32, 7, 4);
    }
    real_text_done();
    for (;;) {
    }
}
