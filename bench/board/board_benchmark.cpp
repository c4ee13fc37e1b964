// Figures of the virtual board running the real firmware, each beside its goal: emulated time
// per wall-clock second with a 1 Hz receiver, host time of one status page against its floor of
// peripheral writes, and the firmware's cycles per pixel and per page against its floor of port
// stores at 3 cycles each. Prints; never fails on a figure.
//
// Host times are the best and the median of several rounds, the page, its floor and the
// receiver measured in turn within each (bench/support/rounds.h).
#include "bench/support/rounds.h"
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"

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

// The host figures, from rounds that each measure in turn the cost of one peripheral write,
// one page and 20 emulated seconds of a 1 Hz receiver: each round printed, then the best and
// the median, the goals judged on the median.
void host_figures(const std::string& elf, const std::string& sample,
                  const std::string& stores_program) {
    constexpr double boot_s = 3, measured_s = 20;
    const std::vector<uint8_t> nmea = file_bytes(sample);
    bench::Rounds write_cost, page_wall, receiver_wall;
    PageRun page{};
    double pages = 0;
    for (int round = 0; round < bench::host_rounds; ++round) {
        write_cost.add(peripheral_write_cost(stores_program));
        page = one_page(elf, nmea);
        page_wall.add(page.wall);
        sim::Machine machine(elf);
        machine.connect_nmea(nmea, sim::Pace::receiver);
        machine.run_for(boot_s); // start-up and splash: the status page is up
        const uint64_t writes = machine.peripheral_writes();
        const auto start = Clock::now();
        const sim::RunResult r = machine.run_for(measured_s);
        receiver_wall.add(seconds_since(start));
        pages = static_cast<double>(machine.peripheral_writes() - writes) /
                static_cast<double>(page.stores);
        if (r.faulted()) std::printf("  (run ended: %s)\n", r.reason.c_str());
    }
    const auto ns = [](double s) { return 1e9 * s; };
    const auto ms = [](double s) { return 1e3 * s; };
    row("host time of one peripheral write", "measured",
        format("best %.1f ns, median %.1f ns (", ns(write_cost.best()), ns(write_cost.median())) +
            write_cost.each("%.1f", ns) + ")");
    const double stores = static_cast<double>(page.stores);
    const double best_ratio = page_wall.best() / (stores * write_cost.best());
    const double median_ratio = page_wall.median() / (stores * write_cost.median());
    row("  one full page, each round", "measured", page_wall.each("%.1f", ms) + " ms");
    const char* what = "host time of one full page";
    row(what, "<= 1.25x floor",
        format("median %.1f ms, floor %.1f ms", ms(page_wall.median()),
               ms(stores * write_cost.median())) +
            format(" (%.2fx; best %.2fx, ", median_ratio, best_ratio) +
            std::to_string(page.stores) + " port stores)",
        bench::verdict(median_ratio <= 1.25, what));
    const double store_floor = static_cast<double>(page.stores * cycles_per_port_store);
    row("firmware cycles of one full page", "reported",
        format("%.3g cycles, floor %.3g", static_cast<double>(page.cycles), store_floor) +
            format(" (%.2fx)", static_cast<double>(page.cycles) / store_floor));
    const auto speed = [&](double wall) { return measured_s / wall; };
    row("  1 Hz receiver, each round", "measured", receiver_wall.each("%.1fx", speed));
    what = "emulated s per wall s, 1 Hz receiver";
    row(what, ">= 180x",
        format("median %.1fx, best %.1fx", speed(receiver_wall.median()),
               speed(receiver_wall.best())) +
            format(" (%.2f pages per emulated s)", pages / measured_s),
        bench::verdict(speed(receiver_wall.median()) >= 180, what));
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
        host_figures(elf, sample, stores);
    } catch (const std::exception& e) {
        std::printf("  %s\n", e.what());
    }
    return 0;
}
