// Figures of the virtual board running the real firmware, each beside its goal: emulated time
// per wall-clock second with a 1 Hz receiver, host time of one status page against its floor of
// peripheral writes, and the firmware's cycles per pixel and per page against its floor of port
// stores at 3 cycles each. Prints; never fails on a figure.
//
// Host times are the best of several rounds, the page and its floor measured in turn within
// each: on a shared machine one run of either can take twice as long as the next.
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Mangled names of the firmware's C++ functions.
constexpr const char* write_pixel = "tftlcd_write_pixel(int, int, int)";
constexpr const char* first_line = "show_rmc_sentence()";
constexpr const char* last_line = "show_magnetic_course()";
constexpr uint64_t port_store_passes = 200000, stores_per_pass = 16;
constexpr uint64_t cycles_per_port_store = 3; // STR: 2N, and 1 more on the peripheral bus
constexpr int rounds = 5;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A reported figure ("measured" or "reported" in the goal column) or, with its verdict, one
// beside its goal.
void row(const char* what, const char* goal, const std::string& measured,
         const char* verdict = nullptr) {
    std::printf("  %-44s %-14s %s%s%s\n", what, goal, measured.c_str(), verdict ? "  " : "",
                verdict ? verdict : "");
}

std::string format(const char* f, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, f, a, b);
    return text;
}

// Host seconds of one peripheral write, from a program that does little else.
double peripheral_write_cost(const std::string& program) {
    sim::Machine machine(program);
    const auto start = Clock::now();
    machine.run_to("done", 1000);
    return seconds_since(start) / static_cast<double>(machine.peripheral_writes());
}

void receiver_speed(const std::string& elf, const std::string& sample, uint64_t page_stores) {
    constexpr double boot_s = 3, measured_s = 20;
    double wall = 1e9, pages = 0;
    for (int round = 0; round < rounds; ++round) {
        sim::Machine machine(elf);
        machine.connect_nmea(file_bytes(sample), sim::Pace::receiver);
        machine.run_for(boot_s); // start-up and splash: the status page is up
        const uint64_t writes = machine.peripheral_writes();
        const auto start = Clock::now();
        const sim::RunResult r = machine.run_for(measured_s);
        wall = std::min(wall, seconds_since(start));
        pages = static_cast<double>(machine.peripheral_writes() - writes) /
                static_cast<double>(page_stores);
        if (r.faulted()) std::printf("  (run ended: %s)\n", r.reason.c_str());
    }
    const char* what = "emulated s per wall s, 1 Hz receiver";
    row(what, ">= 150x",
        format("%.1fx (%.2f pages per emulated s)", measured_s / wall, pages / measured_s),
        bench::verdict(measured_s / wall >= 150, what));
}

// One pixel: from the entry of tftlcd_write_pixel to its return, in the image that draws its
// glyphs pixel by pixel (the default one streams them without it).
void pixel_figure(const std::string& elf, const std::string& sample) {
    sim::Machine machine(elf);
    machine.connect_nmea(file_bytes(sample), sim::Pace::poll);
    if (machine.run_to(write_pixel, 10).end != sim::RunResult::End::reached) {
        std::printf("  the firmware never draws a pixel through tftlcd_write_pixel\n");
        return;
    }
    const uint64_t cycles = machine.cycles(), writes = machine.peripheral_writes();
    machine.run_to_address(machine.reg(sim::Reg::lr), 1);
    const uint64_t pixel_stores = machine.peripheral_writes() - writes;
    row("firmware cycles of one tftlcd_write_pixel", "reported",
        format("%.0f cycles, floor %.0f (", static_cast<double>(machine.cycles() - cycles),
               static_cast<double>(pixel_stores * cycles_per_port_store)) +
            std::to_string(pixel_stores) + " port stores)");
}

struct PageRun {
    double wall;
    uint64_t cycles, stores;
};

// One page: the second pass's thirteen lines (the first draws over a white screen).
PageRun one_page(const std::string& elf, const std::vector<uint8_t>& nmea) {
    sim::Machine machine(elf);
    machine.connect_nmea(nmea, sim::Pace::poll);
    for (int pass = 0; pass < 2; ++pass)
        machine.run_to(first_line, 60);
    const auto start = Clock::now();
    const uint64_t cycles = machine.cycles(), writes = machine.peripheral_writes();
    machine.run_to(last_line, 60);
    machine.run_to_address(machine.reg(sim::Reg::lr), 60);
    return {seconds_since(start), machine.cycles() - cycles, machine.peripheral_writes() - writes};
}

// Returns the port stores of one page.
uint64_t page_figures(const std::string& elf, const std::string& sample,
                      const std::string& stores_program) {
    const std::vector<uint8_t> nmea = file_bytes(sample);
    double write_cost = 1e9, wall = 1e9;
    PageRun page{};
    for (int round = 0; round < rounds; ++round) {
        write_cost = std::min(write_cost, peripheral_write_cost(stores_program));
        page = one_page(elf, nmea);
        wall = std::min(wall, page.wall);
    }
    row("host time of one peripheral write", "measured",
        format("%.1f ns (best of %.0f)", 1e9 * write_cost, rounds));
    const double floor = static_cast<double>(page.stores) * write_cost;
    const char* what = "host time of one full page";
    row(what, "<= 1.2x floor",
        format("%.1f ms, floor %.1f ms", 1e3 * wall, 1e3 * floor) +
            format(" (%.2fx, ", wall / floor) + std::to_string(page.stores) + " port stores)",
        bench::verdict(wall / floor <= 1.2, what));
    const double store_floor = static_cast<double>(page.stores * cycles_per_port_store);
    row("firmware cycles of one full page", "reported",
        format("%.3g cycles, floor %.3g", static_cast<double>(page.cycles), store_floor) +
            format(" (%.2fx)", static_cast<double>(page.cycles) / store_floor));
    return page.stores;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s FIRMWARE.elf SAMPLE.nmea PORT_STORES.elf PIXEL_GLYPHS.elf\n",
                     argv[0]);
        return 2;
    }
    const std::string elf = argv[1], sample = argv[2], stores = argv[3], pixel_glyphs = argv[4];
    std::printf("virtual board (%s):\n", elf.c_str());
    if (!std::filesystem::exists(elf) || !std::filesystem::exists(sample)) {
        std::printf("  firmware image or sample missing: no firmware figures\n");
        return 0;
    }
    try {
        if (std::filesystem::exists(pixel_glyphs)) pixel_figure(pixel_glyphs, sample);
        if (const uint64_t page_stores = page_figures(elf, sample, stores))
            receiver_speed(elf, sample, page_stores);
    } catch (const std::exception& e) {
        std::printf("  %s\n", e.what());
    }
    return 0;
}
