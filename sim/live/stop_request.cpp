// The signal side of a stop request: a flag set from the handler, nothing else done there.
#include "sim/live/stop_request.h"

#include <csignal>
#include <stdexcept>

namespace sim {

namespace {

volatile std::sig_atomic_t stop_flag = 0;
bool installed = false;
struct sigaction previous_int, previous_term;

void on_signal(int) {
    stop_flag = 1;
}

} // namespace

StopRequest::StopRequest() {
    if (installed) throw std::logic_error("one StopRequest at a time");
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the first signal asks, the next one finds the default action and ends
    // the process. No SA_RESTART needed: the run loop makes no blocking calls.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
    stop_flag = 0;
    installed = true;
}

StopRequest::~StopRequest() {
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    installed = false;
}

bool StopRequest::requested() const {
    return stop_flag != 0;
}

void StopRequest::request() {
    stop_flag = 1;
}

} // namespace sim
