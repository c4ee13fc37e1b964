// The run loop of a run held to the wall clock, fed or watched while it goes, or debugged:
// short emulated slices, and at each boundary the live lines serviced (bytes in to RXD, TXD
// out, the line rate followed), the views (sim/cli/views.h) shown, the pace kept, the debugger
// let in (sim/cli/debugger.h), and Ctrl-C or a closed view taken as the end of the run. The
// debugger's continues run in the same slices; while it holds the board the loop goes on with
// the rest, time standing still.
#pragma once

#include "sim/cli/debugger.h"
#include "sim/cli/live_options.h"
#include "sim/cli/views.h"
#include "sim/cli/web_front.h"
#include "sim/live/pacer.h"
#include "sim/live/serial_link.h"
#include "sim/live/stop_request.h"
#include "sim/live/wall_clock.h"
#include "sim/machine/machine.h"
#include "sim/machine/talker_tally.h"
#include "sim/parts/live_uart.h"
#include "sim/web/nmea_upload.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class LiveRun final : private DebuggedLoop {
  public:
    // Opens the lines, views and debugger server the options name; throws std::runtime_error
    // (a line that cannot be opened, no display, --live off a terminal, a port in use) before
    // anything runs. nmea is --nmea: a live line when it names one, otherwise a file for the
    // machine's own feed. pace: how a sample the page plays is sent; faults: those of every
    // line into USART0 (--rx-noise, --rx-baud-error, --seed).
    LiveRun(Machine& machine, const LiveOptions& options, const std::optional<std::string>& nmea,
            Pace pace, bool quiet, const GdbOptions& gdb, LineFaults faults);
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // A run without --seconds on a file (or none) ends at its end, or at this much emulated
    // time.
    static constexpr double ceiling_s = 86400;
    // A run with no input and no --seconds: this long.
    static constexpr double without_input_s = 10;

    // Whether a live line feeds USART0 (then --nmea is not a file).
    bool feeds_usart0() const;
    // The run: for --seconds when given (`seconds`); otherwise until stopped (a live line, the
    // page, a debugger), to the end of the input (a file, up to the ceiling), or for
    // without_input_s.
    RunResult run(double seconds);
    // Work of the front end's own at each slice boundary (the log's taking of the serial
    // output).
    void at_each_boundary(std::function<void()> work) { boundary_work_ = std::move(work); }
    // The run's status line, told at each boundary whether the debugger holds the board.
    void set_progress(std::function<void(bool halted)> report) { progress_ = std::move(report); }

  private:
    struct Line {
        std::unique_ptr<SerialLink> link;
        std::unique_ptr<LiveUart> uart;
        SerialPort port;
        unsigned baud = 0;
    };
    void open_line(const SerialPort& port, std::unique_ptr<SerialLink> link, bool announce);
    const Line* usart0_line() const;
    std::optional<RunResult> attend(bool halted) override;
    std::optional<RunResult> slice(const std::function<RunResult(double)>& run) override;
    void service_lines();
    bool input_over();
    bool view_closed() const;
    double slice_seconds() const;
    void reset_pacer();
    void report(const char* usart, const std::string& source, const LiveUart& uart,
                size_t waiting) const;
    // The browser page (live_run_page.cpp): its server, its requests, what it shows.
    class PageView;
    void serve();
    void take_page_commands();
    void apply(const web::Command& command);
    void send_page_nmea(const web::SendNmea& send);
    void publish_page(bool force = false);

    Machine& machine_;
    const LiveOptions& options_;
    bool quiet_;
    LineFaults faults_;
    double time_limit(double seconds) const;

    bool seconds_given_ = false;
    bool window_on_file_ = false;
    std::optional<StopRequest> stop_;
    std::vector<Line> lines_;
    std::vector<std::unique_ptr<View>> views_;
    SteadyWallClock wall_clock_;
    std::optional<double> speed_;
    std::optional<Pacer> pacer_;
    double pace_start_ = 0; // emulated seconds at which the pacer started
    WallClock::time_point pace_wall_start_{};
    std::unique_ptr<WebFront> web_;
    // Whether USART0's feed is the page's paste or log (sent in parts), and its length so far.
    bool page_stream_ = false;
    size_t page_stream_bytes_ = 0;
    Pace page_pace_;
    std::optional<Machine::Token> page_log_;
    // Sentences read since the page last played something, for why its screen stays white.
    TalkerTally page_tally_;
    bool paused_ = false;
    std::optional<double> input_ended_at_;
    std::unique_ptr<Debugger> debugger_;
    std::function<void(bool)> progress_;
    std::function<void()> boundary_work_;
    double end_ = 0;         // emulated seconds at which the run ends
    bool keep_time_ = false; // the firmware's waits are waited out in wall time
    bool halted_ = false;    // the debugger holds the board
    double worst_lag_ = 0;
};

} // namespace sim
