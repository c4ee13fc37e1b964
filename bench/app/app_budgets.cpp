// Budgets of the firmware image, measured beside their goals: flash and RAM from the ELF.
#include "image_sizes.h"

#include <cstdio>
#include <exception>

namespace {

constexpr unsigned long ram_goal = 3792; // data, zero-initialised data and the stacks
constexpr unsigned long flash_goal = 24 * 1024;

void report(const char* what, unsigned long measured, unsigned long goal, const char* unit) {
    std::printf("%-44s %10lu %-6s goal <= %lu%s\n", what, measured, unit, goal,
                measured <= goal ? "" : "   OVER");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FIRMWARE.elf\n", argv[0]);
        return 2;
    }
    try {
        const ImageSizes sizes = read_image_sizes(argv[1]);
        report("flash (code, constants, initial data)", sizes.flash_bytes, flash_goal, "bytes");
        report("RAM (data, zero-initialised data, stacks)", sizes.ram_bytes, ram_goal, "bytes");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
