// A run held to the wall clock and fed or watched while it goes: short emulated slices, and at
// each boundary the live lines serviced (bytes in to RXD, TXD out, the line rate followed),
// the views (sim/cli/views.h) shown, the pace kept, and Ctrl-C or a closed view taken as the
// end of the run.
#pragma once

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

class LiveRun {
  public:
    // Opens the lines and views the options name; throws std::runtime_error (a line that
    // cannot be opened, no display, --live off a terminal) before anything runs. nmea is
    // --nmea: a live line when it names one, otherwise a file for the machine's own feed.
    // pace: how a sample the page plays is sent.
    LiveRun(Machine& machine, const LiveOptions& options, const std::optional<std::string>& nmea,
            Pace pace, bool quiet);
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Whether a live line feeds USART0 (then --nmea is not a file).
    bool feeds_usart0() const;
    // Whether the run needs this loop; otherwise the machine runs in one go, as fast as it can.
    bool needed() const { return needed_; }
    // The run's emulated length: --seconds when given; with a live line, until stopped.
    double time_limit(double seconds) const;
    // Runs for `seconds` of emulated time (infinity: until stopped or the input has ended).
    RunResult run(double seconds);

  private:
    struct Line {
        std::unique_ptr<SerialLink> link;
        std::unique_ptr<LiveUart> uart;
        SerialPort port;
        unsigned baud = 0;
    };
    void open_line(const SerialPort& port, std::unique_ptr<SerialLink> link, bool announce);
    const Line* usart0_line() const;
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
    bool needed_;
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
};

} // namespace sim
