// Drawing the status line with a carriage return and an erase-to-end-of-line.
#include "sim/cli/live_view.h"

#include "sim/terminal/terminal_screen.h"

namespace sim {

namespace {
constexpr auto redraw_every = std::chrono::milliseconds(200);
constexpr const char* erase_line = "\r\033[K";
} // namespace

LiveView::LiveView(std::ostream& out) : out_(out) {}

LiveView::~LiveView() {
    if (drawn_) out_ << erase_line << std::flush;
}

void LiveView::update(double emulated_seconds, bool halted) {
    const Clock::time_point now = Clock::now();
    if (drawn_ && halted == halted_ && now - shown_ < redraw_every) return;
    shown_ = now;
    drawn_ = true;
    halted_ = halted;
    const double wall = std::chrono::duration<double>(now - start_).count();
    out_ << erase_line << status_line(emulated_seconds, wall, halted) << std::flush;
}

} // namespace sim
