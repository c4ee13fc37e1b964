// The write strobe's limits in cycles of the clock setting in force, and the measurements in
// ns that a broken limit reports.
#include "lcd_controller_timing.h"

#include "sim/core/device.h"

#include <cmath>
#include <cstdio>

namespace sim {

namespace {

struct LimitRow {
    double ns;
    const char* what;
};
// By LcdStrobeTiming::Limit.
constexpr LimitRow limit_rows[] = {
    {lcd_write_timing.cycle, "write cycle"},
    {lcd_write_timing.strobe_low, "write strobe low"},
    {lcd_write_timing.strobe_high, "write strobe high"},
    {lcd_write_timing.data_setup, "data set-up before the strobe ends"}};

// A time in ns this close under its limit still meets it: times measured in ns carry the
// rounding of emulated seconds.
constexpr double tolerance_ns = 1e-6;

bool meets(double measured_ns, double limit_ns) {
    return measured_ns >= limit_ns - tolerance_ns;
}

// The fewest whole cycles at `hz` that last `limit_ns`.
Cycles cycles_lasting(double limit_ns, uint64_t hz) {
    const double cycle_ns = 1e9 / static_cast<double>(hz);
    auto lasts = [&](Cycles n) { return meets(static_cast<double>(n) * cycle_ns, limit_ns); };
    auto n = static_cast<Cycles>(std::ceil((limit_ns - tolerance_ns) / cycle_ns));
    while (n > 0 && lasts(n - 1))
        --n;
    while (!lasts(n))
        ++n;
    return n;
}

} // namespace

LcdStrobeTiming::LcdStrobeTiming(const MasterClock& clock) : clock_(clock) {
    take_clock();
}

void LcdStrobeTiming::started_slowly(Cycles now) {
    if (clock_.changes() != taken_changes_) take_clock();
    check(fell_, Limit::cycle, now);
    check(rose_, Limit::strobe_high, now);
    fell_ = Edge{Edge::Kind::cycle, now, 0};
    armed_ = rose_.kind == Edge::Kind::cycle ? taken_changes_ : never;
}

void LcdStrobeTiming::ended_slowly(Cycles now, Cycles data_changed) {
    if (clock_.changes() != taken_changes_) take_clock();
    check(fell_, Limit::strobe_low, now);
    if (now - data_changed < min_cycles(Limit::data_setup))
        too_fast(Limit::data_setup, ns_between(data_changed, now));
    rose_ = Edge{Edge::Kind::cycle, now, 0};
    armed_ = fell_.kind == Edge::Kind::cycle ? taken_changes_ : never;
}

// The clock changed since the last edge: the edges kept in cycles of the setting they came
// under become times, and the limits are counted again in cycles of the new one.
void LcdStrobeTiming::take_clock() {
    for (Edge* edge : {&fell_, &rose_}) {
        if (edge->kind == Edge::Kind::cycle)
            *edge = Edge{Edge::Kind::ns, 0, taken_.seconds_at(edge->cycle) * 1e9};
    }
    taken_ = clock_.setting();
    taken_changes_ = clock_.changes();
    for (size_t i = 0; i < min_cycles_.size(); ++i)
        min_cycles_[i] = cycles_lasting(limit_rows[i].ns, taken_.hz);
}

void LcdStrobeTiming::check(const Edge& edge, Limit limit, Cycles now) const {
    double measured = 0;
    switch (edge.kind) {
    case Edge::Kind::none:
        return;
    case Edge::Kind::cycle:
        if (now - edge.cycle >= min_cycles(limit)) return;
        measured = ns_between(edge.cycle, now);
        break;
    case Edge::Kind::ns:
        measured = clock_.seconds_at(now) * 1e9 - edge.ns;
        if (meets(measured, limit_rows[static_cast<size_t>(limit)].ns)) return;
        break;
    }
    too_fast(limit, measured);
}

double LcdStrobeTiming::ns_between(Cycles from, Cycles to) const {
    return clock_.seconds_at(to) * 1e9 - clock_.seconds_at(from) * 1e9;
}

void LcdStrobeTiming::too_fast(Limit limit, double measured_ns) {
    const LimitRow& row = limit_rows[static_cast<size_t>(limit)];
    char text[160];
    std::snprintf(text, sizeof text,
                  "LCD bus too fast: %s %.1f ns, the controller needs at least %.0f ns", row.what,
                  measured_ns, row.ns);
    throw SimError(text);
}

} // namespace sim
