// Figures of the page redraw on the virtual board, for the default image (glyphs streamed
// through one window per cell) beside the reference image (every glyph pixel by pixel): the
// cycles of a redraw, of its drawing against the drawing's port-store floor and of a streamed
// pixel against its own, the fixes shown and the bytes lost when the receivers' samples arrive
// at their own pace, and how fast the virtual board runs each image. Each figure is printed
// beside its goal.
#include "bench/support/pass_runs.h"
#include "bench/support/rounds.h"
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
// Each line of the page is drawn by one call; what the pass does outside them is decoding and
// formatting.
constexpr const char* draw_line = "draw_page_line(int, char const*, int, int)";
constexpr int lines_per_page = 13;
// The glyph loops: the streamed cell's pixels, and the reference's pixel-by-pixel glyph.
constexpr const char* stream_loop = "lcd_stream_glyph_rows";
constexpr const char* pixel_glyph =
    "lcd_draw_glyph_by_pixels(unsigned char const*, int, int, int, int, int)";
// A store to a port register: STR's own 2 cycles and 1 more, as an access to the peripheral bus
// lasts 2 cycles where one to RAM lasts 1 (the cycle model, sim/cpu/arm_timing.cpp). A streamed
// pixel is at least two of them, CS down and up; a colour change one more, the new word on the
// data lines.
constexpr double port_store_cycles = 3;
constexpr double pixel_floor = 2 * port_store_cycles;
// No loop within the RAM budget reaches the bus floor: a pixel's two strobe phases and the
// loop's own branches and loads lie between the stores. The guards hold these figures where the
// drivers stand, so that they never grow.
constexpr double pixel_guard = 9.54;   // cycles a streamed glyph pixel
constexpr double drawing_guard = 1.74; // the drawing over its floor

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
struct Redraw {
    double cycles_per_pass = 0;
    double drawing_per_pass = 0; // inside the calls that draw the lines
    double drawing_floor = 0;    // glyph pixels x 2 port stores, colour changes x 1, per pass
    double loop_cycles_per_pixel = 0;
    double loop_floor_per_pixel = 0; // the same pixels' floor: 2 port stores, changes 1 more
};

struct PixelCycles {
    double cycles, floor; // per GRAM pixel
};

// Cycles per GRAM pixel of `function`, from its entry until it returns, over its first `calls`
// calls, and the floor of the same pixels.
PixelCycles cycles_per_pixel(sim::Machine& machine, const char* function, int calls) {
    uint64_t cycles = 0, pixels = 0, changes = 0;
    for (int k = 0; k < calls; k++) {
        expect(machine.run_to(function, run_limit_s), sim::RunResult::End::reached);
        const uint64_t c0 = machine.cycles(), p0 = machine.gram_writes(),
                       w0 = machine.gram_word_changes();
        expect(machine.run_to_address(machine.reg(sim::Reg::lr), run_limit_s),
               sim::RunResult::End::reached);
        cycles += machine.cycles() - c0;
        pixels += machine.gram_writes() - p0;
        changes += machine.gram_word_changes() - w0;
    }
    const double floor = pixel_floor * double(pixels) + port_store_cycles * double(changes);
    return {double(cycles) / double(pixels), floor / double(pixels)};
}

// Every pass of the 1 Hz sample at poll pace: cycles per pass, those of its drawing and the
// drawing's floor from the GRAM writes it makes; then, on a fresh board, the glyph loop's cycles
// per pixel.
Redraw redraw(const Image& image, const char* glyph_loop) {
    Redraw result;
    sim::Machine machine(image.elf);
    machine.connect_nmea(sample("sample-1hz.nmea"), sim::Pace::poll);
    uint64_t passes = 0, cycles = 0, drawing = 0, pixels = 0, changes = 0;
    for (;;) {
        const sim::RunResult r = machine.run_to(classify_entry, run_limit_s);
        if (r.end == sim::RunResult::End::waits_for_ever) break;
        expect(r, sim::RunResult::End::reached);
        const uint64_t c0 = machine.cycles();
        for (int line = 0; line < lines_per_page; ++line) {
            expect(machine.run_to(draw_line, run_limit_s), sim::RunResult::End::reached);
            const uint64_t d0 = machine.cycles(), p0 = machine.gram_writes(),
                           w0 = machine.gram_word_changes();
            expect(machine.run_to_address(machine.reg(sim::Reg::lr), run_limit_s),
                   sim::RunResult::End::reached);
            drawing += machine.cycles() - d0;
            pixels += machine.gram_writes() - p0;
            changes += machine.gram_word_changes() - w0;
        }
        expect(machine.run_to(pass_end_entry, run_limit_s), sim::RunResult::End::reached);
        cycles += machine.cycles() - c0;
        ++passes;
    }
    if (passes == 0) throw std::runtime_error(std::string(image.name) + ": no pass drawn");
    const double n = double(passes);
    result.cycles_per_pass = double(cycles) / n;
    result.drawing_per_pass = double(drawing) / n;
    result.drawing_floor = (pixel_floor * double(pixels) + port_store_cycles * double(changes)) / n;

    sim::Machine glyphs(image.elf);
    glyphs.connect_nmea(sample("sample-1hz.nmea"), sim::Pace::poll);
    expect(glyphs.run_to(classify_entry, run_limit_s), sim::RunResult::End::reached);
    const PixelCycles loop = cycles_per_pixel(glyphs, glyph_loop, 200);
    result.loop_cycles_per_pixel = loop.cycles;
    result.loop_floor_per_pixel = loop.floor;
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
        "cycles", new_page.cycles_per_pass <= 0.75e6, "<= 0.75 M");
    std::printf("%-44s %12.0f %12.0f %-7s (reported)\n", "  of it decoding and formatting",
                old_page.cycles_per_pass - old_page.drawing_per_pass,
                new_page.cycles_per_pass - new_page.drawing_per_pass, "cycles");
    std::printf("%-44s %12.0f %12.0f %-7s (reported)\n", "  of it drawing the lines",
                old_page.drawing_per_pass, new_page.drawing_per_pass, "cycles");
    char floor_name[64], pixel_name[64], pixel_goal[16];
    std::snprintf(floor_name, sizeof floor_name, "  its floor: pixels x %.0f + changes x %.0f",
                  pixel_floor, port_store_cycles);
    std::printf("%-44s %12.0f %12.0f %-7s (reported)\n", floor_name, old_page.drawing_floor,
                new_page.drawing_floor, "cycles");
    const double old_ratio = old_page.drawing_per_pass / old_page.drawing_floor;
    const double new_ratio = new_page.drawing_per_pass / new_page.drawing_floor;
    // Guards compare the figures as printed: a value equal to the guard to two places holds.
    const auto within = [](double value, double guard) { return value <= guard + 0.005; };
    std::snprintf(pixel_goal, sizeof pixel_goal, "<= %.2f", drawing_guard);
    row("  drawing over its store floor", old_ratio, new_ratio, "x",
        within(new_ratio, drawing_guard), pixel_goal);
    std::snprintf(pixel_name, sizeof pixel_name, "streamed glyph pixel (floor %.2f)",
                  new_page.loop_floor_per_pixel);
    std::snprintf(pixel_goal, sizeof pixel_goal, "<= %.2f", pixel_guard);
    row(pixel_name, old_page.loop_cycles_per_pixel, new_page.loop_cycles_per_pixel, "cycles",
        within(new_page.loop_cycles_per_pixel, pixel_guard), pixel_goal);
    std::printf("%-44s %12.2f %12.2f %-7s (reported)\n", "  over its floor",
                old_page.loop_cycles_per_pixel / old_page.loop_floor_per_pixel,
                new_page.loop_cycles_per_pixel / new_page.loop_floor_per_pixel, "x");

    struct Sample {
        const char* file;
        bool every_fix; // the goal: every fix of the poll pace shown at receiver pace
    };
    // The 1 Hz sample at receiver pace in alternating rounds of the two images, for the
    // virtual board's speed; the other samples once.
    bench::Rounds old_wall, new_wall;
    for (const Sample s : {Sample{"sample-1hz.nmea", true}, Sample{"sample-2hz.nmea", true},
                           Sample{"ten-sentences-1hz.nmea", false}}) {
        const bool timed = std::string(s.file) == "sample-1hz.nmea";
        const Pace old_poll = run_sample(reference, s.file, sim::Pace::poll);
        const Pace new_poll = run_sample(streamed, s.file, sim::Pace::poll);
        Pace old_receiver, new_receiver;
        for (int round = 0; round < (timed ? bench::host_rounds : 1); ++round) {
            old_receiver = run_sample(reference, s.file, sim::Pace::receiver);
            new_receiver = run_sample(streamed, s.file, sim::Pace::receiver);
            old_wall.add(old_receiver.wall_s);
            new_wall.add(new_receiver.wall_s);
        }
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
        if (!timed) continue;
        const auto old_speed = [&](double wall) { return old_receiver.emulated_s / wall; };
        const auto new_speed = [&](double wall) { return new_receiver.emulated_s / wall; };
        std::printf("%-44s %12.1f %12.1f %-7s (reported)\n",
                    "  virtual board, emulated s per wall s, median", old_speed(old_wall.median()),
                    new_speed(new_wall.median()), "x");
        std::printf("%-44s %12.1f %12.1f %-7s (reported)\n", "    best", old_speed(old_wall.best()),
                    new_speed(new_wall.best()), "x");
        std::printf("    each round: %s (%s), %s (%s)\n", old_wall.each("%.1fx", old_speed).c_str(),
                    reference.name, new_wall.each("%.1fx", new_speed).c_str(), streamed.name);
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
