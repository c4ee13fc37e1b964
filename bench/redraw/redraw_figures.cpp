// Figures of the page redraw on the virtual board, for the default image (glyphs streamed
// through one window per cell) beside the reference image (every glyph pixel by pixel): the
// cycles of a redraw and of a streamed pixel, the redraw against its port-store floor, the
// fixes shown and the bytes lost when the receivers' samples arrive at their own pace, and
// how fast the virtual board runs each image. Each figure is printed beside its goal.
#include "bench/support/pass_runs.h"
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A pass reads its batch, then classifies, decodes and draws until the next pass
// re-initialises USART0 at the entry of usart0_init().
constexpr const char* classify_entry = "classify_batch()";
using bench::expect;
using bench::pass_end_entry;
using bench::run_limit_s;
// The glyph loops: the streamed cell's pixels, and the reference's pixel-by-pixel glyph.
constexpr const char* stream_loop =
    "(anonymous namespace)::stream_cell(unsigned char const*, unsigned long, unsigned long)";
constexpr const char* pixel_glyph =
    "lcd_draw_glyph_by_pixels(unsigned char const*, int, int, int, int, int)";
constexpr int cell_pixels = 128;

std::string data_dir;

struct Image {
    const char* name;
    std::string elf;
};

std::vector<uint8_t> sample(const std::string& name) {
    return bench::sample_bytes(data_dir + "/" + name);
}

// One line: the figure of the reference image (or "-"), of the default image, its goal, and
// whether the default image meets it.
void row(const char* what, double reference, double streamed, const char* unit, bool met,
         const char* goal) {
    std::printf("%-44s %12.2f %12.2f %-7s %-10s %s\n", what, reference, streamed, unit, goal,
                bench::verdict(met, what));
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

struct Redraw {
    double cycles_per_pass = 0;
    double store_floor = 0; // 2 cycles per pin-changing port store, per pass
    double loop_cycles_per_pixel = 0;
};

// Cycles of one call of `function` from its entry until it returns, averaged over `calls`.
double cycles_per_call(sim::Machine& machine, const char* function, int calls) {
    uint64_t total = 0;
    for (int k = 0; k < calls; k++) {
        expect(machine.run_to(function, run_limit_s), sim::RunResult::End::reached);
        const uint64_t c0 = machine.cycles();
        expect(machine.run_to_address(machine.reg(sim::Reg::lr), run_limit_s),
               sim::RunResult::End::reached);
        total += machine.cycles() - c0;
    }
    return double(total) / calls;
}

// Every pass of the 1 Hz sample at poll pace: cycles and pin-changing stores per pass; then,
// on a fresh board, the glyph loop's cycles per pixel.
Redraw redraw(const Image& image, const char* glyph_loop) {
    Redraw result;
    sim::Machine machine(image.elf);
    PortStores stores(machine.board());
    machine.connect_nmea(sample("sample-1hz.nmea"), sim::Pace::poll);
    uint64_t passes = 0, cycles = 0, pin_stores = 0;
    for (;;) {
        const sim::RunResult r = machine.run_to(classify_entry, run_limit_s);
        if (r.end == sim::RunResult::End::waits_for_ever) break;
        expect(r, sim::RunResult::End::reached);
        const uint64_t c0 = machine.cycles(), s0 = stores.count;
        expect(machine.run_to(pass_end_entry, run_limit_s), sim::RunResult::End::reached);
        cycles += machine.cycles() - c0;
        pin_stores += stores.count - s0;
        ++passes;
    }
    if (passes == 0) throw std::runtime_error(std::string(image.name) + ": no pass drawn");
    result.cycles_per_pass = double(cycles) / double(passes);
    result.store_floor = 2.0 * double(pin_stores) / double(passes);

    sim::Machine glyphs(image.elf);
    glyphs.connect_nmea(sample("sample-1hz.nmea"), sim::Pace::poll);
    expect(glyphs.run_to(classify_entry, run_limit_s), sim::RunResult::End::reached);
    result.loop_cycles_per_pixel = cycles_per_call(glyphs, glyph_loop, 200) / cell_pixels;
    return result;
}

using Pace = bench::SampleRun;

Pace run_sample(const Image& image, const std::string& name, sim::Pace pace) {
    return bench::run_sample(image.elf, data_dir + "/" + name, pace);
}

void figures(const Image& reference, const Image& streamed) {
    std::printf("%-44s %12s %12s %-7s %-10s %s\n", "figure", reference.name, streamed.name, "unit",
                "goal", "");
    const Redraw old_page = redraw(reference, pixel_glyph);
    const Redraw new_page = redraw(streamed, stream_loop);
    row("page redraw (sample-1hz, poll pace)", old_page.cycles_per_pass, new_page.cycles_per_pass,
        "cycles", new_page.cycles_per_pass <= 1.2e6, "<= 1.2 M");
    row("glyph loop per pixel", old_page.loop_cycles_per_pixel, new_page.loop_cycles_per_pixel,
        "cycles", new_page.loop_cycles_per_pixel <= 16, "<= 16");
    const double old_ratio = old_page.cycles_per_pass / old_page.store_floor;
    const double new_ratio = new_page.cycles_per_pass / new_page.store_floor;
    row("page redraw over its port-store floor", old_ratio, new_ratio, "x", new_ratio <= 1.5,
        "<= 1.5");

    struct Sample {
        const char* file;
        bool every_fix; // the goal: every fix of the poll pace shown at receiver pace
    };
    for (const Sample s : {Sample{"sample-1hz.nmea", true}, Sample{"sample-2hz.nmea", true},
                           Sample{"ten-sentences-1hz.nmea", false}}) {
        const Pace old_poll = run_sample(reference, s.file, sim::Pace::poll);
        const Pace old_receiver = run_sample(reference, s.file, sim::Pace::receiver);
        const Pace new_poll = run_sample(streamed, s.file, sim::Pace::poll);
        const Pace new_receiver = run_sample(streamed, s.file, sim::Pace::receiver);
        std::printf("%s: fixes shown at receiver / poll pace: %u / %u (%s), %u / %u (%s); "
                    "bytes lost %llu, %llu\n",
                    s.file, old_receiver.fixes, old_poll.fixes, reference.name, new_receiver.fixes,
                    new_poll.fixes, streamed.name,
                    static_cast<unsigned long long>(old_receiver.lost),
                    static_cast<unsigned long long>(new_receiver.lost));
        const double old_share = double(old_receiver.fixes) / old_poll.fixes;
        const double new_share = double(new_receiver.fixes) / new_poll.fixes;
        if (s.every_fix)
            row("  fixes at receiver pace over poll pace", old_share, new_share, "",
                new_share >= 1.0, "1.00");
        else
            std::printf("%-44s %12.2f %12.2f (reported)\n",
                        "  fixes at receiver pace over poll pace", old_share, new_share);
        const double old_lost = double(old_receiver.lost) / old_receiver.passes;
        const double new_lost = double(new_receiver.lost) / new_receiver.passes;
        row("  bytes lost per pass at receiver pace", old_lost, new_lost, "bytes", new_lost <= 30,
            "<= 30");
        if (std::string(s.file) == "sample-1hz.nmea")
            std::printf("%-44s %12.1f %12.1f %-7s (reported)\n",
                        "  virtual board, emulated s per wall s",
                        old_receiver.emulated_s / old_receiver.wall_s,
                        new_receiver.emulated_s / new_receiver.wall_s, "x");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FIRMWARE.elf PIXEL_GLYPHS.elf DATA_DIR\n", argv[0]);
        return 2;
    }
    data_dir = argv[3];
    try {
        figures({"pixel", argv[2]}, {"stream", argv[1]});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "redraw figures: %s\n", error.what());
        return 1;
    }
}
