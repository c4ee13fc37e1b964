// The host's wall clock as the pacer sees it: read it, sleep until a time. Tests put a clock
// of their own behind it, so nothing about pacing needs a timed test.
#pragma once

#include <chrono>

namespace sim {

class WallClock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~WallClock() = default;
    virtual time_point now() = 0;
    virtual void sleep_until(time_point t) = 0;
};

class SteadyWallClock final : public WallClock {
  public:
    time_point now() override;
    void sleep_until(time_point t) override;
};

} // namespace sim
