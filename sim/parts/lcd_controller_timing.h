// The LCD bus's write-cycle limits checked at each edge of the write strobe in whole
// master-clock cycles: the limits are turned into cycles once a clock setting, and an edge is
// kept as its cycle while the setting it came under holds, as its emulated time after.
#pragma once

#include "sim/core/master_clock.h"

#include <array>
#include <cstdint>

namespace sim {

// The write cycle's limits on this bus (a TFT controller's 80-system 16-bit interface), in
// ns. The write strobe is the time CS and WR are both low
// (with RD high): whichever of the two the driver pulses.
struct LcdWriteTiming {
    double cycle = 100;      // strobe start to strobe start
    double strobe_low = 50;  // strobe active
    double strobe_high = 50; // between two strobes
    double data_setup = 10;  // the data lines stable before the strobe ends
};
inline constexpr LcdWriteTiming lcd_write_timing{};

// An edge that breaks a limit of lcd_write_timing throws SimError naming the limit and the
// time measured: "LCD bus too fast: write strobe low 41.7 ns, the controller needs at least
// 50 ns".
class LcdStrobeTiming {
  public:
    explicit LcdStrobeTiming(const MasterClock& clock);

    // The strobe starts at cycle `now`: the write cycle since the last start, the strobe high
    // since the last end.
    void started(Cycles now) {
        if (armed() && now - fell_.cycle >= min_cycles(Limit::cycle) &&
            now - rose_.cycle >= min_cycles(Limit::strobe_high)) [[likely]]
            fell_.cycle = now;
        else
            started_slowly(now);
    }
    // The strobe ends at cycle `now`, the data lines having last changed at `data_changed`:
    // the strobe low since it started, and the data's set-up, counted in today's cycles however
    // long ago the lines changed.
    void ended(Cycles now, Cycles data_changed) {
        if (armed() && now - fell_.cycle >= min_cycles(Limit::strobe_low) &&
            now - data_changed >= min_cycles(Limit::data_setup)) [[likely]]
            rose_.cycle = now;
        else
            ended_slowly(now, data_changed);
    }
    // Held in reset: no write cycle under way.
    void forget() {
        fell_ = rose_ = Edge{};
        armed_ = never;
    }

  private:
    enum class Limit : uint8_t { cycle, strobe_low, strobe_high, data_setup };
    // A strobe edge: none yet, its cycle under the setting taken_, or its time in ns once the
    // clock has changed since.
    struct Edge {
        enum class Kind : uint8_t { none, cycle, ns } kind = Kind::none;
        Cycles cycle = 0;
        double ns = 0;
    };
    static constexpr uint64_t never = ~uint64_t{0}; // a count of clock changes never reached

    Cycles min_cycles(Limit limit) const { return min_cycles_[static_cast<size_t>(limit)]; }
    // Both edges are cycles of the clock's setting, and the limits too: the checks are two
    // subtractions.
    bool armed() const { return clock_.changes() == armed_; }
    // The whole way: the clock followed, each edge as its kind says, the limit broken named.
    [[gnu::noinline]] void started_slowly(Cycles now);
    [[gnu::noinline]] void ended_slowly(Cycles now, Cycles data_changed);
    void take_clock();
    void check(const Edge& edge, Limit limit, Cycles now) const;
    double ns_between(Cycles from, Cycles to) const;
    [[noreturn, gnu::cold]] static void too_fast(Limit limit, double measured_ns);

    const MasterClock& clock_;
    MasterClock::Setting taken_;     // the clock setting the limits and the edges' cycles are in
    uint64_t taken_changes_ = never; // the clock's count of changes when taken_ was taken
    uint64_t armed_ = never;         // taken_changes_ while both edges are its cycles
    std::array<Cycles, 4> min_cycles_{};
    Edge fell_, rose_; // the strobe's last start and end
};

} // namespace sim
