// The run served to browsers (--serve): the web server over a session that the run loop feeds
// between slices with the screen (at most 30 frames per wall second, from the LCD's glass),
// the figures, the text rows and the event log, and from which it takes the page's requests.
#pragma once

#include "sim/machine/machine.h"
#include "sim/web/web_server.h"
#include "sim/web/web_session.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class WebFront {
  public:
    // Listens on host:port (std::runtime_error when it cannot) and prints the page's address;
    // an address off this machine only when host_given, with a word on what that exposes.
    WebFront(const std::string& host, int port, bool host_given, std::vector<std::string> samples,
             std::vector<std::string> paces);
    ~WebFront();
    WebFront(const WebFront&) = delete;
    WebFront& operator=(const WebFront&) = delete;

    // The page's requests since the last call; waits up to timeout for one (a paused run).
    std::vector<web::Command> commands(std::chrono::milliseconds timeout);
    // What the page shows: the frame, text rows and figures, when a frame is due.
    void publish(const Machine& machine, web::RunStatus status, bool force = false);
    void log(std::string line);
    // The page's bytes the run holds that are not yet on USART0's line: the server refuses
    // more beyond its queue's limit.
    void nmea_waiting(std::size_t bytes);

  private:
    using Clock = std::chrono::steady_clock;
    web::WebSession session_; // before the server, which holds it
    web::WebServer server_{session_};
    std::optional<uint64_t> published_; // the glass's version handed to the session last
    Clock::time_point last_frame_{};
    Clock::time_point last_text_{};
    bool text_stale_ = true;
};

} // namespace sim
