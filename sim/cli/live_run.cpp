// The slice loop of a live or paced run and what happens at each slice boundary.
#include "sim/cli/live_run.h"

#include "sim/live/live_links.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>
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
// How often a board that stands still (the firmware waits, nothing is due) is looked at again.
constexpr auto standing_still_look = std::chrono::milliseconds(20);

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
                 const std::optional<std::string>& nmea, Pace pace, bool quiet,
                 const GdbOptions& gdb, LineFaults faults)
    : machine_(machine), options_(options), quiet_(quiet), faults_(faults), page_pace_(pace) {
    const bool live_nmea = nmea && names_live_link(*nmea);
    if (live_nmea && options.pty)
        throw std::runtime_error("--pty: USART0 already has --nmea " + *nmea);
    if (gdb.port) {
        debugger_ = std::make_unique<Debugger>(gdb);
        debugger_->join(machine, *this);
    }
    seconds_given_ = options.seconds_given && options.seconds_given();
    // The window alone on a file is watched until the input is used up and the firmware waits
    // for more, unless --seconds says how long or a debugger may come.
    window_on_file_ = options.window && nmea && !live_nmea && !options.pty && !options.terminal &&
                      !options.serve && !gdb.port && !seconds_given_;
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
    if (!speed_ && (!lines_.empty() || options.window || options.terminal || options.serve))
        speed_ = 1.0;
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
    // The line faults are the receiver's: on USART0's line only.
    const bool usart0 = port == machine_.serial("USART0");
    lines_.push_back({std::move(link), port.live_line(usart0 ? faults_ : LineFaults{}), port});
}

const LiveRun::Line* LiveRun::usart0_line() const {
    for (const Line& line : lines_)
        if (line.port == machine_.serial("USART0")) return &line;
    return nullptr;
}

bool LiveRun::feeds_usart0() const {
    return usart0_line() != nullptr;
}

// --seconds when given; otherwise a live line, the page or a debugger go on until stopped,
// a file is played whole, up to the ceiling, and a run with no input at all lasts a little.
double LiveRun::time_limit(double seconds) const {
    if (seconds_given_) return seconds;
    if (!lines_.empty() || web_ || debugger_) return std::numeric_limits<double>::infinity();
    return machine_.nmea() ? ceiling_s : without_input_s;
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

// The input has ended once USART0's line is closed and its last byte is in, or, without
// --seconds, once the file's last byte is sent: then the board runs on a little so that the
// last page gets drawn. Not while a debugger may still come, nor for the page's samples.
bool LiveRun::input_over() {
    if (debugger_ && debugger_->may_attach()) return false;
    const Line* line = usart0_line();
    const bool ended =
        line ? line->link->closed() && line->uart->idle()
             : !seconds_given_ && !web_ && machine_.nmea() && machine_.nmea()->exhausted();
    if (!ended) return false;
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

// The boundary between two slices, or a moment of a halted board: the page's requests, the
// lines, the views and the status line, and whether the run must end now.
std::optional<RunResult> LiveRun::attend(bool halted) {
    if (halted != halted_) {
        halted_ = halted;
        if (!halted) reset_pacer(); // the halt's wall time is not to be caught up
        for (const auto& view : views_)
            view->set_halted(halted);
    }
    if (web_) take_page_commands();
    service_lines();
    for (const auto& view : views_)
        view->on_frame(machine_);
    if (progress_) progress_(halted);
    if (boundary_work_) boundary_work_();
    if (view_closed()) stop_->request();
    if (stop_->requested()) return stopped(view_closed() ? "window closed" : "stopped");
    return std::nullopt;
}

std::optional<RunResult> LiveRun::slice(const std::function<RunResult(double)>& run) {
    if (paused_) return std::nullopt; // the page's requests were waited for meanwhile
    // A slow pace is slept off in short steps, each followed by a look at the above.
    if (!pacer_->reached(machine_.seconds() - pace_start_, longest_sleep)) return std::nullopt;
    worst_lag_ = std::max(worst_lag_, pacer_->worst_lag());
    // On the board's time, as a run measures it: after a debugger's stop inside a block the
    // board stands at the block's last access until the block is over.
    const double now = machine_.board_seconds();
    if (now >= end_) return stopped("time limit");
    double slice_end = std::min(end_, now + slice_seconds());
    for (const auto& view : views_)
        slice_end = std::min(slice_end, view->next_due());
    const double length = slice_end - now;
    RunResult r = keep_time_ ? machine_.run_keeping_time(length, run) : run(length);
    for (const auto& view : views_)
        view->on_progress(machine_);
    // A slice that ran to the run's end is its end, whatever rounding left of it.
    if (r.end == RunResult::End::time_limit)
        return slice_end >= end_ ? std::optional(stopped("time limit")) : std::nullopt;
    // A firmware that waits with nothing due stands still while a debugger may come: the loop
    // looks again now and then, without spinning.
    if (r.end == RunResult::End::waits_for_ever && debugger_ && debugger_->may_attach()) {
        std::this_thread::sleep_for(standing_still_look);
        return std::nullopt;
    }
    return r;
}

RunResult LiveRun::run(double seconds_option) {
    reset_pacer();
    const double seconds = time_limit(seconds_option);
    end_ = machine_.board_seconds() + seconds;
    // With a line, a watched view, or a paced run a debugger may come to, the run goes on
    // while the firmware idles: its polls wait out the slice instead of ending the run. The
    // window alone on a file is not watched so: the file's own characters are the events, and
    // once they are used up the firmware waits for ever.
    keep_time_ =
        !lines_.empty() || (debugger_ && speed_) ||
        std::any_of(views_.begin(), views_.end(), [](const auto& v) { return v->watched(); });
    const auto run_for = [this](double s) { return machine_.run_for(s); };
    RunResult result = stopped("time limit");
    for (;;) {
        if (auto end = attend(false)) {
            result = std::move(*end);
            break;
        }
        if (input_over()) {
            result = stopped("end of input");
            break;
        }
        if (debugger_ && debugger_->wants_board()) {
            if (auto end = debugger_->take_board()) {
                result = std::move(*end);
                break;
            }
            reset_pacer();
            continue;
        }
        if (auto end = slice(run_for)) {
            result = std::move(*end);
            break;
        }
    }
    if (result.reason == "time limit" && !seconds_given_ && seconds == ceiling_s)
        result.reason = "time limit: " + std::to_string(static_cast<long>(ceiling_s)) +
                        " s, the longest a run without --seconds goes";
    // The views end on the screen as the run leaves it, not on the last one their frame rate
    // happened to catch.
    for (const auto& view : views_)
        view->on_end(machine_);
    if (quiet_) return result;
    if (speed_) {
        std::fprintf(stderr, "%s: paced at %.2fx real time, worst lag %.1f ms\n", program, *speed_,
                     worst_lag_ * 1000);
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
