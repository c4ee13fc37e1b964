// Budgets of the application on the virtual board, each printed beside its goal: flash and
// RAM of the image, the user stack's high-water mark over whole sample runs, the cycles of one
// page redraw against the floor set by its port stores, and the fixes shown per second of a
// 1 Hz receiver's data arriving at the receiver's pace.
#include "bench/support/verdict.h"
#include "sim/cpu/elf_image.h"
#include "sim/machine/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t flash_base = 0x100000, flash_size = 256 * 1024, ram_base = 0x200000;
constexpr uint32_t user_stack_size = 1024;

// Entries of classify_batch(), usart0_init() and show_time(): a pass reads its batch, then
// classifies, decodes and draws until the next pass re-initialises USART0.
constexpr const char* classify_entry = "classify_batch()";
constexpr const char* pass_end_entry = "usart0_init()";
constexpr const char* show_time_entry = "show_time()";

std::string elf_path, data_dir;

void report(const char* what, double measured, const char* unit) {
    std::printf("%-56s %12.2f %-6s\n", what, measured, unit);
}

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
    // order from the start of RAM up to Stack_Top.
    const auto stack_top = image.symbol("Stack_Top");
    if (!stack_top) throw std::runtime_error(elf_path + " has no Stack_Top");
    const uint32_t ram = stack_top->address - ram_base;
    report("flash: code, constants, initial data", double(flash), "bytes", "<= 28672",
           flash <= 28672);
    report("RAM: data, zero-initialised data, stacks", ram, "bytes", "<= 4096", ram <= 4096);
}

// The start-up clears the stack region before main runs, so the lowest word that is no longer
// zero marks the deepest the user stack has reached (a zero pushed there would hide a word).
uint32_t user_stack_high_water(const sim::Machine& emu) {
    const uint32_t bottom = emu.symbol("Stack_Mem");
    const std::vector<uint8_t> stack = emu.read(bottom, user_stack_size);
    size_t k = 0;
    while (k < stack.size() && stack[k] == 0)
        ++k;
    return static_cast<uint32_t>(stack.size() - k);
}

// Counts the stores to PIOA and PIOB that change a pin level: the least a driver must do.
class PortStores final : public sim::PinListener {
  public:
    explicit PortStores(sim::Board& board) {
        board.pioa().add_listener(*this, 0xFFFFFFFF);
        board.piob().add_listener(*this, 0xFFFFFFFF);
    }
    void pins_changed(uint32_t, uint32_t) override { ++count; }
    uint64_t count = 0;
};

void run_or_throw(const sim::RunResult& r, sim::RunResult::End expected) {
    if (r.end != expected) throw std::runtime_error("run ended early: " + r.reason);
}

// Every pass of a sample at poll pace, nothing lost: the redraw's cycles and port stores, and
// the stack's high-water mark at the end.
void pass_budgets() {
    sim::Machine emu(elf_path);
    PortStores stores(emu.board());
    emu.connect_nmea(sample("sample-1hz.nmea"), sim::Pace::poll);
    uint64_t passes = 0, cycles = 0, port_stores = 0;
    for (;;) {
        const sim::RunResult r = emu.run_to(classify_entry, 60);
        if (r.end == sim::RunResult::End::waits_for_ever) break;
        run_or_throw(r, sim::RunResult::End::reached);
        const uint64_t c0 = emu.cycles(), s0 = stores.count;
        run_or_throw(emu.run_to(pass_end_entry, 60), sim::RunResult::End::reached);
        cycles += emu.cycles() - c0;
        port_stores += stores.count - s0;
        ++passes;
    }
    if (passes == 0) throw std::runtime_error("no pass drawn");
    const double per_pass = double(cycles) / double(passes);
    const double floor = 2.0 * double(port_stores) / double(passes);
    std::printf("%-56s %12llu\n", "passes drawn (sample-1hz, poll pace)",
                static_cast<unsigned long long>(passes));
    report("page redraw: cycles per pass", per_pass, "cycles");
    report("page redraw: floor, 2 cycles per pin-changing port store", floor, "cycles");
    report("page redraw: cycles over floor", per_pass / floor, "x", "<= 1.5",
           per_pass / floor <= 1.5);

    uint32_t deepest = user_stack_high_water(emu);
    for (const char* name : {"no-fix.nmea", "noisy.nmea"}) {
        sim::Machine other(elf_path);
        other.connect_nmea(sample(name), sim::Pace::poll);
        run_or_throw(other.run_for(300), sim::RunResult::End::waits_for_ever);
        deepest = std::max(deepest, user_stack_high_water(other));
    }
    report("user stack high-water mark (all samples)", deepest, "bytes", "<= 768 of 1024",
           deepest <= 768);
}

// The 1 Hz sample as the receiver sends it: what arrives while a pass draws is lost. Counts
// the passes that show a $GPRMC time other than the one shown before.
void fix_budget() {
    sim::Machine emu(elf_path);
    const std::vector<uint8_t> bytes = sample("sample-1hz.nmea");
    emu.connect_nmea(bytes, sim::Pace::receiver);
    const uint32_t hh = emu.symbol("UTC_hh"), mm = emu.symbol("UTC_mm"), ss = emu.symbol("UTC_ss");
    const double data_seconds = 60; // epochs in sample-1hz.nmea, one a second
    std::tuple<uint32_t, uint32_t, uint32_t> last{99, 99, 99};
    unsigned fixes = 0;
    // Ends once the sample is sent and the firmware waits for characters that never come.
    while (emu.run_to(show_time_entry, data_seconds + 10).end == sim::RunResult::End::reached) {
        // show_time() draws what decode_time() has just computed.
        const std::tuple<uint32_t, uint32_t, uint32_t> now{emu.read32(hh), emu.read32(mm),
                                                           emu.read32(ss)};
        fixes += now != last;
        last = now;
    }
    std::printf("%-56s %12u of %.0f epochs; %llu of %llu bytes lost\n",
                "fixes shown (sample-1hz, receiver pace)", fixes, data_seconds,
                static_cast<unsigned long long>(emu.nmea()->lost()),
                static_cast<unsigned long long>(emu.nmea()->sent()));
    report("fixes shown per second of GPS data", fixes / data_seconds, "per s", ">= 1.0",
           fixes / data_seconds >= 1.0);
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
        pass_budgets();
        fix_budget();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app budgets: %s\n", error.what());
        return 1;
    }
}
