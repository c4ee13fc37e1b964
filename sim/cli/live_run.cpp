// The slice loop of a live or paced run and what happens at each slice boundary.
#include "sim/cli/live_run.h"

#include "sim/live/live_links.h"

#include <algorithm>
#include <cstdio>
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
constexpr double shortest_slice_s = 0.0005;
// The longest the loop sleeps for the pace before it looks at Ctrl-C, the lines and the page
// again: a slow --speed is slept off in steps this short.
constexpr auto longest_sleep = std::chrono::milliseconds(50);

// The line that --usart1 or --dbgu names.
std::unique_ptr<SerialLink> open_named_line(const char* option, const std::string& spec) {
    if (spec == "pty") return open_pty();
    if (!names_live_link(spec))
        throw std::runtime_error(std::string(option) + ": " + spec +
                                 " is not a live line (-, tcp:HOST:PORT, a serial device, pty)");
    return open_live_link(spec);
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
    needed_ = live_nmea || options.pty || options.usart1 || options.dbgu || options.window ||
              options.terminal || options.speed || options.png_every || options.serve;
    if (!needed_) return;
    // The window alone on a file is watched until the input is used up and the firmware waits
    // for more, unless --seconds says how long.
    window_on_file_ = options.window && nmea && !live_nmea && !options.pty && !options.terminal &&
                      !options.serve && !(options.seconds_given && options.seconds_given());
    stop_.emplace();
    if (live_nmea) open_line(machine.serial("USART0"), open_live_link(*nmea), false);
    if (options.pty) open_line(machine.serial("USART0"), open_pty(), true);
    if (options.usart1)
        open_line(machine.serial("USART1"), open_named_line("--usart1", *options.usart1),
                  *options.usart1 == "pty");
    if (options.dbgu)
        open_line(machine.serial("DBGU"), open_named_line("--dbgu", *options.dbgu),
                  *options.dbgu == "pty");
    // A live line, the window or the page means people watching: real time unless --speed
    // says otherwise.
    speed_ = options.speed;
    if (!speed_ && (!lines_.empty() || options.window || options.serve)) speed_ = 1.0;
    if (options.png_every)
        views_.push_back(std::make_unique<PngEveryView>(
            options.png_every->first, options.png_every->second, options.png_limit,
            [this] { return stop_->requested(); }));
    if (options.window)
        views_.push_back(std::make_unique<WindowView>(options.scale, machine, !window_on_file_));
    if (options.terminal) views_.push_back(std::make_unique<TerminalView>(STDERR_FILENO, machine));
    if (options.serve) serve();
}

LiveRun::~LiveRun() {
    if (page_log_) machine_.unsubscribe_log(*page_log_);
}

void LiveRun::open_line(const SerialPort& port, std::unique_ptr<SerialLink> link, bool announce) {
    // A pty's path is made up as it opens: the program on its other end needs to be told.
    if (announce) {
        std::fprintf(stderr, "%s: %s on %s\n", program, port.name(), link->name().c_str());
        std::fflush(stderr);
    }
    lines_.push_back({std::move(link), port.live_line(), port});
}

const LiveRun::Line* LiveRun::usart0_line() const {
    for (const Line& line : lines_)
        if (line.port == machine_.serial("USART0")) return &line;
    return nullptr;
}

bool LiveRun::feeds_usart0() const {
    return usart0_line() != nullptr;
}

double LiveRun::time_limit(double seconds) const {
    if (options_.seconds_given && options_.seconds_given()) return seconds;
    return lines_.empty() && !web_ && !window_on_file_ ? seconds
                                                       : std::numeric_limits<double>::infinity();
}

double LiveRun::slice_seconds() const {
    if (!speed_) return unpaced_slice_s;
    // A programmer on the DBGU waits for an answer to each command: a byte waits up to a
    // slice to go in and its answer up to one to come out, so its slices are a quarter as long.
    const double wall = options_.dbgu ? slice_wall_s / 4 : slice_wall_s;
    return std::clamp(wall * *speed_, shortest_slice_s, 0.05);
}

void LiveRun::service_lines() {
    for (Line& line : lines_) {
        const unsigned baud = line.uart->baud();
        if (baud != line.baud) {
            line.link->set_baud(baud);
            line.baud = baud;
        }
        // No more than the line's queue has room for: the rest waits with the host, and a
        // sender that outruns the line is held back by its socket or pty as by a cable.
        const SerialLink::Arrival a = line.link->read_available(line.uart->room());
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

bool LiveRun::view_closed() const {
    return std::any_of(views_.begin(), views_.end(), [](const auto& v) { return v->closed(); });
}

void LiveRun::reset_pacer() {
    pacer_.emplace(speed_, wall_clock_);
    pace_start_ = machine_.seconds();
    pace_wall_start_ = wall_clock_.now();
}

RunResult LiveRun::run(double seconds) {
    reset_pacer();
    double worst_lag = 0;
    const double end = machine_.seconds() + seconds;
    // With a line or a watched view the run goes on while the firmware idles: its polls wait
    // out the slice instead of ending the run. The window alone on a file is not watched so:
    // the file's own characters are the events, and once they are used up the firmware waits
    // for ever.
    const bool keep_time =
        !lines_.empty() ||
        std::any_of(views_.begin(), views_.end(), [](const auto& v) { return v->watched(); });
    RunResult result = stopped("time limit");
    for (;;) {
        if (web_) take_page_commands();
        service_lines();
        for (const auto& view : views_)
            view->on_frame(machine_);
        if (view_closed()) stop_->request();
        if (stop_->requested()) {
            result = stopped(view_closed() ? "window closed" : "stopped");
            break;
        }
        if (input_over()) {
            result = stopped("end of input");
            break;
        }
        if (paused_) continue;
        // A slow pace is slept off in short steps, each followed by a look at the above.
        if (!pacer_->reached(machine_.seconds() - pace_start_, longest_sleep)) continue;
        worst_lag = std::max(worst_lag, pacer_->worst_lag());
        const double now = machine_.seconds();
        if (now >= end) break;
        double slice_end = std::min(end, now + slice_seconds());
        for (const auto& view : views_)
            slice_end = std::min(slice_end, view->next_due());
        const double slice = slice_end - now;
        RunResult r = keep_time ? machine_.run_keeping_time(slice) : machine_.run_for(slice);
        for (const auto& view : views_)
            view->on_progress(machine_);
        if (r.end != RunResult::End::time_limit) {
            result = std::move(r);
            break;
        }
    }
    // The views end on the screen as the run leaves it, not on the last one their frame rate
    // happened to catch.
    for (const auto& view : views_)
        view->on_end(machine_);
    if (quiet_) return result;
    if (speed_) {
        std::fprintf(stderr, "%s: paced at %.2fx real time, worst lag %.1f ms\n", program, *speed_,
                     worst_lag * 1000);
    }
    for (const Line& line : lines_)
        report(line.port.name(), line.link->name(), *line.uart, line.link->waiting());
    return result;
}

// "USART0 from tcp:...: 9120 characters sent, 12 of them lost by the board; 40000 never sent
// (the source outran the line)".
void LiveRun::report(const char* usart, const std::string& source, const LiveUart& uart,
                     size_t waiting) const {
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    std::fprintf(stderr, "%s: %s from %s: %llu characters sent, %llu of them lost by the board",
                 program, usart, source.c_str(), count(uart.sent()), count(uart.lost()));
    if (const uint64_t never = uart.queued() + waiting; never != 0)
        std::fprintf(stderr, "; %llu never sent (the source outran the line)", count(never));
    std::fprintf(stderr, "\n");
}

} // namespace sim
