// Budgets of the application on the virtual board, each printed beside its goal: flash and
// RAM of the image and the user stack's high-water mark over whole sample runs and over the
// hostile streams of the system tests. (The page
// redraw's cycles and the fixes shown at the receiver's pace are bench/redraw's.)
#include "bench/support/verdict.h"
#include "sim/cpu/elf_image.h"
#include "sim/machine/machine.h"
#include "tests/system/hostile/hostile_streams.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint32_t flash_base = 0x100000, flash_size = 256 * 1024, ram_base = 0x200000;

std::string elf_path, data_dir;

// A figure with its goal, and whether it meets it.
void report(const char* what, double measured, const char* unit, const char* goal, bool met) {
    std::printf("%-56s %12.2f %-6s  goal %-16s %s\n", what, measured, unit, goal,
                bench::verdict(met, what));
}

std::vector<uint8_t> sample(const std::string& name) {
    std::ifstream file(data_dir + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + data_dir + "/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void image_budgets() {
    const sim::ElfImage image = sim::ElfImage::load(elf_path);
    uint64_t flash = 0;
    for (const sim::ElfImage::Segment& segment : image.segments()) {
        if (segment.load_address >= flash_base && segment.load_address < flash_base + flash_size)
            flash += segment.bytes.size();
    }
    // Initialised data, zero-initialised data, the empty heap and the stack region lie in this
    // order from the start of RAM up to Stack_Top; the RAM code on a page of its own.
    const auto stack_top = image.symbol("Stack_Top");
    const auto code_start = image.symbol("__ramfunc_start");
    const auto code_end = image.symbol("__ramfunc_end");
    if (!stack_top || !code_start || !code_end)
        throw std::runtime_error(elf_path + " has no Stack_Top or __ramfunc_start/_end");
    const uint32_t ram = stack_top->address - ram_base + (code_end->address - code_start->address);
    report("flash: code, constants, initial data", double(flash), "bytes", "<= 28672",
           flash <= 28672);
    report("RAM: data, zero-initialised data, stacks, RAM code", ram, "bytes", "<= 4096",
           ram <= 4096);
}

void run_or_throw(const sim::RunResult& r, sim::RunResult::End expected) {
    if (r.end != expected) throw std::runtime_error("run ended early: " + r.reason);
}

// Whole sample runs at poll pace, nothing lost: the stack's high-water mark at their ends.
void stack_budget() {
    uint32_t deepest = 0;
    for (const char* name : {"sample-1hz.nmea", "no-fix.nmea", "noisy.nmea"}) {
        sim::Machine machine(elf_path);
        machine.connect_nmea(sample(name), sim::Pace::poll);
        run_or_throw(machine.run_for(300), sim::RunResult::End::waits_for_ever);
        deepest = std::max(deepest, system_test::user_stack_high_water(machine));
    }
    report("user stack high-water mark (all samples)", deepest, "bytes", "<= 768 of 1024",
           deepest <= 768);
    deepest = 0;
    for (const system_test::HostileStream& stream : system_test::hostile_streams()) {
        sim::Machine machine(elf_path);
        machine.connect_nmea({stream.bytes.begin(), stream.bytes.end()}, sim::Pace::poll);
        run_or_throw(machine.run_for(600), sim::RunResult::End::waits_for_ever);
        deepest = std::max(deepest, system_test::user_stack_high_water(machine));
    }
    report("user stack high-water mark (hostile streams)", deepest, "bytes", "<= 768 of 1024",
           deepest <= 768);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FIRMWARE.elf DATA_DIR\n", argv[0]);
        return 2;
    }
    elf_path = argv[1];
    data_dir = argv[2];
    try {
        image_budgets();
        stack_budget();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app budgets: %s\n", error.what());
        return 1;
    }
}
