// The slice loop of a live or paced run and what happens at each slice boundary.
#include "sim/cli/live_run.h"

#include "board/AT91SAM7X256.h"

#include "sim/live/live_links.h"
#include "sim/screen/png_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace sim {

namespace {

constexpr const char* program = "gps-display-sim";
// Emulated time the board runs on after its input has ended, so that the page the last
// sentences make is drawn before the run ends.
constexpr double run_on_after_input_s = 2.0;
// A slice is about this much wall time at the pace set: short enough for the window's
// 30 frames per second and for bytes to reach RXD within a character time or two.
constexpr double slice_wall_s = 0.002;
// Slices of an unpaced run: emulation takes a fraction of this in wall time.
constexpr double unpaced_slice_s = 0.02;

std::unique_ptr<SerialLink> open_usart1_line(const std::string& spec) {
    if (spec == "pty") return open_pty();
    if (!names_live_link(spec))
        throw std::runtime_error("--usart1: " + spec +
                                 " is not a live line (-, tcp:HOST:PORT, a serial device, pty)");
    return open_live_link(spec);
}

TextGrid text_grid(const std::vector<std::vector<Cell>>& cells) {
    TextGrid grid;
    for (const auto& row : cells) {
        std::vector<TextCell>& out = grid.emplace_back();
        for (const Cell& c : row)
            out.push_back({c.code, c.foreground, c.background});
    }
    return grid;
}

RunResult stopped(std::string reason) {
    RunResult r{RunResult::End::time_limit};
    r.reason = std::move(reason);
    return r;
}

} // namespace

LiveRun::LiveRun(Machine& machine, const LiveOptions& options,
                 const std::optional<std::string>& nmea, Pace pace, bool quiet)
    : machine_(machine), options_(options), quiet_(quiet), page_pace_(pace) {
    const bool live_nmea = nmea && names_live_link(*nmea);
    if (live_nmea && options.pty)
        throw std::runtime_error("--pty: USART0 already has --nmea " + *nmea);
    if (options.png_every && !(options.png_every->first > 0))
        throw std::runtime_error("--png-every: the period must be a positive number of seconds");
    needed_ = live_nmea || options.pty || options.usart1 || options.window || options.terminal ||
              options.speed || options.png_every || options.serve;
    if (!needed_) return;
    stop_.emplace();
    if (live_nmea) open_line(machine.board().usart0(), open_live_link(*nmea), false);
    if (options.pty) open_line(machine.board().usart0(), open_pty(), true);
    if (options.usart1)
        open_line(machine.board().usart1(), open_usart1_line(*options.usart1),
                  *options.usart1 == "pty");
    // A live line, the window or the page means people watching: real time unless --speed
    // says otherwise.
    speed_ = options.speed;
    if (!speed_ && (!lines_.empty() || options.window || options.serve)) speed_ = 1.0;
    if (options.png_every) std::filesystem::create_directories(options.png_every->second);
    if (options.window) {
        window_.emplace(options.scale, [this](std::span<uint16_t> frame) {
            const LcdController& lcd = machine_.board().lcd();
            for (int y = 0; y < ScreenWindow::height; ++y)
                for (int x = 0; x < ScreenWindow::width; ++x)
                    frame[y * ScreenWindow::width + x] = lcd.shown(x, y);
        });
    }
    if (options.terminal)
        terminal_.emplace(STDERR_FILENO, [this] { return text_grid(machine_.screen_cells()); });
    if (options.serve) serve();
}

LiveRun::~LiveRun() = default;

// The live line on the USART's own RXD pin (PA0 for USART0, PA5 for USART1).
std::unique_ptr<LiveUart> LiveRun::make_live_uart(Usart& usart) {
    Board& board = machine_.board();
    const uint32_t rxd = &usart == &board.usart0() ? PA_RXD0 : PA_RXD1;
    return std::make_unique<LiveUart>(board.context(), usart, board.pioa(), rxd);
}

void LiveRun::open_line(Usart& usart, std::unique_ptr<SerialLink> link, bool announce) {
    // A pty's path is made up as it opens: the program on its other end needs to be told.
    if (announce) {
        std::fprintf(stderr, "%s: %s on %s\n", program, usart.name(), link->name().c_str());
        std::fflush(stderr);
    }
    lines_.push_back({std::move(link), make_live_uart(usart), &usart});
}

const LiveRun::Line* LiveRun::usart0_line() const {
    for (const Line& line : lines_)
        if (line.usart == &machine_.board().usart0()) return &line;
    return nullptr;
}

bool LiveRun::feeds_usart0() const {
    return usart0_line() != nullptr;
}

double LiveRun::time_limit(double seconds) const {
    if (options_.seconds_given && options_.seconds_given()) return seconds;
    return lines_.empty() && !web_ ? seconds : std::numeric_limits<double>::infinity();
}

double LiveRun::slice_seconds() const {
    if (!speed_) return unpaced_slice_s;
    return std::clamp(slice_wall_s * *speed_, 0.0005, 0.05);
}

void LiveRun::service_lines() {
    for (Line& line : lines_) {
        const unsigned baud = line.uart->baud();
        if (baud != line.baud) {
            line.link->set_baud(baud);
            line.baud = baud;
        }
        const SerialLink::Arrival a = line.link->read_available();
        line.uart->arrived(a.bytes);
        const std::string sent = line.uart->take_transmitted();
        line.link->write({reinterpret_cast<const uint8_t*>(sent.data()), sent.size()});
    }
}

// The input has ended once USART0's line is closed and its last byte is in: then the board
// runs on a little so that the last page gets drawn.
bool LiveRun::input_over() {
    const Line* line = usart0_line();
    if (!line || !line->link->closed() || !line->uart->idle()) return false;
    if (!input_ended_at_) input_ended_at_ = machine_.seconds();
    return machine_.seconds() >= *input_ended_at_ + run_on_after_input_s;
}

void LiveRun::show() {
    const double now = machine_.seconds();
    if (window_) {
        window_->service(now);
        if (window_->closed()) stop_->request();
    }
    if (terminal_) terminal_->update(now);
    if (web_) publish_page();
}

void LiveRun::reset_pacer() {
    pacer_.emplace(speed_, wall_clock_);
    pace_start_ = machine_.seconds();
    pace_wall_start_ = wall_clock_.now();
}

void LiveRun::take_png(double until) {
    if (!options_.png_every) return;
    const auto& [period, dir] = *options_.png_every;
    while ((png_count_ + 1) * period <= until + 1e-9) {
        ++png_count_;
        char name[32];
        std::snprintf(name, sizeof name, "screen-%05u.png", png_count_);
        write_png((std::filesystem::path(dir) / name).string(), machine_.board().lcd());
    }
}

RunResult LiveRun::run(double seconds) {
    reset_pacer();
    double worst_lag = 0;
    const double end = machine_.seconds() + seconds;
    // With a line or a view the run goes on while the firmware idles: a mark at every slice
    // end is an event its polls can wait for.
    const bool keep_time = !lines_.empty() || window_ || terminal_ || web_;
    RunResult result = stopped("time limit");
    for (;;) {
        if (web_) take_page_commands();
        service_lines();
        show();
        if (stop_->requested()) {
            result = stopped(window_ && window_->closed() ? "window closed" : "stopped");
            break;
        }
        if (input_over()) {
            result = stopped("end of input");
            break;
        }
        if (paused_) continue;
        const double now = machine_.seconds();
        if (now >= end) break;
        double slice_end = std::min(end, now + slice_seconds());
        if (options_.png_every)
            slice_end = std::min(slice_end, (png_count_ + 1) * options_.png_every->first);
        Scheduler& scheduler = machine_.board().scheduler();
        const double slice = slice_end - now;
        if (keep_time)
            scheduler.at(machine_.board().clock().cycles_after_seconds(slice),
                         {"live run", "wall-clock slice end"}, [] {});
        RunResult r = machine_.run_for(slice);
        take_png(machine_.seconds());
        if (r.end != RunResult::End::time_limit) {
            result = std::move(r);
            break;
        }
        pacer_->reached(machine_.seconds() - pace_start_);
        worst_lag = std::max(worst_lag, pacer_->worst_lag());
    }
    if (web_) publish_page(true);
    if (quiet_) return result;
    if (speed_) {
        std::fprintf(stderr, "%s: paced at %.2fx real time, worst lag %.1f ms\n", program, *speed_,
                     worst_lag * 1000);
    }
    for (const Line& line : lines_) {
        std::fprintf(stderr, "%s: %s from %s: %llu characters, %llu of them lost\n", program,
                     line.usart->name(), line.link->name().c_str(),
                     static_cast<unsigned long long>(line.uart->delivered()),
                     static_cast<unsigned long long>(line.uart->lost()));
    }
    return result;
}

} // namespace sim
