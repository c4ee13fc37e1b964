// Fields and the real value each must decode to, shared by the host unit tests and the system
// tests that feed them through the firmware image, so both C libraries meet the same table.
#pragma once

#include <ostream>

struct DecimalFieldCase {
    const char* name;
    const char* field; // at most 16 characters: it also follows the degrees of a position
    double value;      // narrowed to float, as the firmware stores it
};

// Shows the field in test reports.
inline void PrintTo(const DecimalFieldCase& c, std::ostream* out) {
    *out << '"' << c.field << '"';
}

inline constexpr DecimalFieldCase decimal_field_cases[] = {
    {"plain_decimal", "123.4", 123.4},
    {"negative", "-5.6", -5.6},
    {"plus_sign", "+7.25", 7.25},
    {"leading_zeros", "0012.50", 12.5},
    {"no_digit_before_point", ".5", 0.5},
    {"no_digit_after_point", "5.", 5.0},
    {"many_decimals", "41.123456789", 41.123456789},
    {"empty", "", 0.0},
    {"point_only", ".", 0.0},
    {"sign_only", "-", 0.0},
    {"two_signs", "--5", 0.0},
    {"hex_digit_after_point", "0.X9", 0.0},
    {"hex_point_fraction", "0x.9", 0.0},
    {"hex_two_digit_fraction", "0.XF6", 0.0},
    {"hex_integer", "0x1A", 0.0},
    {"hex_binary_exponent", "0x1p3", 0.0},
    {"infinity", "inf", 0.0},
    {"infinity_spelt_out", "INFINITY", 0.0},
    {"negative_infinity", "-inf", 0.0},
    {"not_a_number", "nan", 0.0},
    {"nan_with_payload", "NAN(123)", 0.0},
    // An exponent is not part of a decimal field: the number ends before the 'e'.
    {"exponent_stops_it", "1e5", 1.0},
    {"exponent_after_point", "2.5E-3", 2.5},
    {"second_point_stops_it", "12.5.6", 12.5},
    {"letters_after_digits", "12abc", 12.0},
    {"hex_after_decimals", "3.14x2", 3.14},
    {"letter_first", "a12", 0.0},
};
