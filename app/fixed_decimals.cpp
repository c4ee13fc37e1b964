// A float is m * 2^e with m below 2^24, so its value times 10^decimals is m * 10^decimals (below
// 2^38) shifted by e, and rounding it needs only the bits the shift drops. Where the rounded
// value fits 32 bits (all the page's values do) its digits come from 32-bit divisions; no double
// arithmetic, which the board does in software.
#include "app/fixed_decimals.h"

#include <stdint.h>
#include <string.h>

namespace {

constexpr uint32_t powers_of_ten[] = {1, 10, 100, 1000, 10000};

// The value in units of the last place, rounded to the nearest and a tie to even; false where
// it does not fit 32 bits (or is not finite).
bool rounded_units(uint32_t bits, int decimals, uint32_t& units) {
    const uint32_t exponent_field = (bits >> 23) & 0xFF;
    // value = mantissa * 2^exponent; subnormals have no implicit bit and the least exponent.
    const uint32_t mantissa =
        exponent_field == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
    const int exponent = (exponent_field == 0 ? 1 : static_cast<int>(exponent_field)) - 150;
    const uint64_t scaled = uint64_t{mantissa} * powers_of_ten[decimals];
    uint64_t result;
    if (exponent >= 0) {
        if (exponent >= 32) return false; // 2^32 or more (and infinity and NaN)
        result = scaled << exponent;
    } else if (exponent <= -63) {
        result = 0; // scaled is below 2^38: far less than half a unit
    } else {
        const unsigned shift = static_cast<unsigned>(-exponent);
        result = scaled >> shift;
        const uint64_t dropped = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (dropped > half || (dropped == half && (result & 1) != 0)) ++result;
    }
    if (result > UINT32_MAX) return false;
    units = static_cast<uint32_t>(result);
    return true;
}

} // namespace

bool fixed_decimals(char* out, size_t size, float value, int width, int decimals) {
    if (decimals < 0 || decimals > 4) return false;
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint32_t units;
    if (!rounded_units(bits, decimals, units)) return false;

    // The digits from the last place up, the point after `decimals` of them, and at least one
    // before it.
    char text[16]; // a sign, 10 digits, the point and the NUL
    char* const end = text + sizeof text - 1;
    *end = '\0';
    char* begin = end;
    int places = 0;
    do {
        // n / 10 for any 32-bit n, in one long multiply: the compiler, sparing space, calls
        // the library's division instead.
        const uint32_t tenth = static_cast<uint32_t>((uint64_t{units} * 0xCCCCCCCDu) >> 35);
        *--begin = static_cast<char>('0' + (units - 10 * tenth));
        units = tenth;
        if (++places == decimals) *--begin = '.';
    } while (units != 0 || places <= decimals);
    if (bits >> 31) *--begin = '-';
    const size_t length = static_cast<size_t>(end - begin);
    const size_t padding =
        width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (padding + length + 1 > size) return false;
    memset(out, ' ', padding);
    memcpy(out + padding, begin, length + 1);
    return true;
}
