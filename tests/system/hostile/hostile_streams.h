// Hostile streams for the firmware's serial line (random bytes with NUL and 0xFF, tokens of
// 100 000 characters, commas or stars only, over-long fields, non-digits in number fields, every
// line ending, checksums of either case), and the user stack's high-water mark after a run.
#pragma once

#include "sim/machine/machine.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace system_test {

struct HostileStream {
    const char* name;
    std::string bytes;
};

// A test parameter prints as its name.
inline void PrintTo(const HostileStream& s, std::ostream* out) {
    *out << s.name;
}

const std::vector<HostileStream>& hostile_streams();

inline constexpr uint32_t user_stack_size = 1024;

// The deepest the user stack (the bottom 1024 bytes above Stack_Mem) has reached so far.
uint32_t user_stack_high_water(const sim::Machine& machine);

} // namespace system_test
