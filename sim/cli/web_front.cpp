// Starting the web server for a run and handing it the screen at the page's frame rate.
#include "sim/cli/web_front.h"

#include "sim/web/loopback.h"

#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {
constexpr auto frame_every = std::chrono::milliseconds(33); // 30 frames per second
// Reading the glass as text costs more than a frame: the rows follow a few times a second.
constexpr auto text_every = std::chrono::milliseconds(200);
} // namespace

WebFront::WebFront(const std::string& host, int port, bool host_given,
                   std::vector<std::string> samples, std::vector<std::string> paces) {
    if (!host_given && !web::is_loopback_address(host))
        throw std::runtime_error("--serve: " + host + " is not this machine's loopback address");
    session_.set_choices(std::move(samples), std::move(paces));
    const int bound = server_.start(host, port);
    const std::string at = server_.bound_address();
    const std::string shown = at.find(':') != std::string::npos ? "[" + at + "]" : at;
    std::fprintf(stderr, "gps-display-sim: serving the board on http://%s:%d/\n", shown.c_str(),
                 bound);
    // What the address was bound to decides ("127.1", "0x7f000001" and "localhost" are this
    // machine; "0.0.0.0" is every network the machine is on).
    if (!web::is_loopback_address(server_.bound_address()))
        std::fprintf(stderr,
                     "gps-display-sim: anyone who reaches %s:%d can watch this run, "
                     "and the first page to ask can drive it\n",
                     shown.c_str(), bound);
    std::fflush(stderr);
}

WebFront::~WebFront() {
    server_.stop();
}

std::vector<web::Command> WebFront::commands(std::chrono::milliseconds timeout) {
    return session_.take_commands(timeout);
}

void WebFront::publish(const Machine& machine, web::RunStatus status, bool force) {
    const Clock::time_point now = Clock::now();
    if (!force && now - last_frame_ < frame_every) return;
    last_frame_ = now;
    // The session compares the glass with what it has and keeps the one copy its readers
    // share; a glass that has not changed is not even compared.
    const Frame glass = machine.glass();
    if (glass.version != published_) {
        session_.publish_frame(glass.pixels);
        published_ = glass.version;
        text_stale_ = true;
    }
    if (text_stale_ && (force || now - last_text_ >= text_every)) {
        last_text_ = now;
        text_stale_ = false;
        const std::vector<std::string> rows = machine.screen_text();
        std::array<std::string, web::kTextRows> text;
        for (size_t r = 0; r < text.size() && r < rows.size(); ++r)
            text[r] = rows[r];
        session_.publish_text(text);
    }
    session_.publish_status(status);
}

void WebFront::nmea_waiting(std::size_t bytes) {
    session_.nmea_waiting(bytes);
}

void WebFront::log(std::string line) {
    session_.append_log(std::move(line));
}

} // namespace sim
