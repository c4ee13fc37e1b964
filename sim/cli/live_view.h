// The one updating status line of a run in a terminal: emulated time and speed against the
// wall clock (or "halted" while the debugger holds the board), redrawn at most a few times a
// second and cleared when the run ends.
#pragma once

#include <chrono>
#include <ostream>

namespace sim {

class LiveView {
  public:
    explicit LiveView(std::ostream& out);
    ~LiveView(); // clears the line
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    void update(double emulated_seconds, bool halted = false);

  private:
    using Clock = std::chrono::steady_clock;
    std::ostream& out_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
    bool drawn_ = false;
    bool halted_ = false;
};

} // namespace sim
