// The test programs of programs/, as built next to the test binary.
#pragma once

#include <string>

inline std::string program(const std::string& name) {
    return std::string(PROGRAM_DIR) + "/" + name + ".elf";
}
