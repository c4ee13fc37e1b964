// The checks of a command line that CLI11 cannot do alone: the --seconds bound, and the
// symbols the run's checks and outputs need, looked up before the run starts.
#pragma once

#include "sim/machine/machine.h"

#include <string>

namespace sim {

inline constexpr double max_seconds = 1e9;

// CLI11 validator: empty for a finite decimal number of seconds from 0 to max_seconds, else
// "1e300 is not a number of seconds from 0 to 1000000000".
std::string check_seconds(const std::string& text);

// Throws SimError when --text cannot read the screen (no font8x16); returns the warning line
// for a run without the stack check (no Stack_Mem), or an empty string.
std::string check_symbols(const Machine& machine, const std::string& elf_path, bool text);

} // namespace sim
