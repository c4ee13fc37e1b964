// Option and symbol checks made before the run, so that nothing fails only after it.
#include "sim/cli/run_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace sim {

namespace {

// "%g" with enough digits for the bounds people type (0.001, 1000000, 1000000000).
std::string shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The refusal message of a number check, or empty when text is a finite decimal in range.
std::string out_of_range(const std::string& text, double min, double max, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Decimal only: strtod also reads hexadecimal ("0x10"), which no one means as a value.
    const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                       text.find_first_of("xX") == std::string::npos;
    if (whole && std::isfinite(v) && v >= min && v <= max) return {};
    // A long argument is cut: the message stays one short line whatever was typed.
    const std::string given = text.size() > 24 ? text.substr(0, 21) + "..." : text;
    return given + " is not a number " + (what.empty() ? "" : what + " ") + "from " + shown(min) +
           " to " + shown(max);
}

} // namespace

CLI::Validator number_in(double min, double max, const std::string& what) {
    return CLI::Validator(
        [min, max, what](std::string& text) { return out_of_range(text, min, max, what); },
        "NUMBER");
}

std::string parse_error_text(const CLI::ParseError& error) {
    static const std::regex twice("^(-[^:]*): At Most 1 required but received ([0-9]+)$");
    const std::string text = error.what();
    std::smatch m;
    if (std::regex_match(text, m, twice))
        return m[1].str() + ": given " + m[2].str() + " times; it takes one value";
    return text;
}

std::string check_symbols(const Machine& machine, const std::string& elf_path, bool text) {
    if (text && !machine.elf().symbol("font8x16"))
        throw SimError("--text: " + elf_path +
                       " has no symbol font8x16 (stripped?), so the screen cannot be read as text");
    if (machine.checks_stack()) return {};
    return "warning: " + elf_path + " has no symbol Stack_Mem (stripped?): the stack check is off";
}

} // namespace sim
