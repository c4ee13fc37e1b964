// The checks of a command line that CLI11 cannot do alone: number options held to finite
// decimal values in a range that keeps the run meaningful, and the symbols the run's checks
// and outputs need, looked up before the run starts.
#pragma once

#include "sim/machine/machine.h"

#include <CLI/CLI.hpp>

#include <string>

namespace sim {

inline constexpr double max_seconds = 1e9;

// A validator for a finite decimal number from min to max (nan, inf, hexadecimal and values
// out of range refused): "1e-9 is not a number from 0.001 to 1000000". `what` names the
// number in the message ("of seconds") and the type in the help.
CLI::Validator number_in(double min, double max, const std::string& what = "");

// CLI11's refusal in the program's own words where its own are obscure: an option given twice
// ("--gdb: given 2 times; it takes one value") rather than "At Most 1 required but received 2".
std::string parse_error_text(const CLI::ParseError& error);

// Throws SimError when --text cannot read the screen (no font8x16); returns the warning line
// for a run without the stack check (no Stack_Mem), or an empty string.
std::string check_symbols(const Machine& machine, const std::string& elf_path, bool text);

} // namespace sim
