// Laying bytes out back to back on the line at the character rate.
#include "sim/live/rx_timeline.h"

#include <algorithm>

namespace sim {

void RxTimeline::arrived(std::span<const uint8_t> bytes, double emulated_now, unsigned baud) {
    const double character = double(bits_per_character) / baud;
    double start = std::max(emulated_now, line_free_);
    for (const uint8_t b : bytes) {
        pending_.push_back({start + character, b});
        start += character;
    }
    line_free_ = start;
}

std::optional<double> RxTimeline::next_due() const {
    if (pending_.empty()) return std::nullopt;
    return pending_.front().due;
}

std::vector<uint8_t> RxTimeline::take_due(double t) {
    std::vector<uint8_t> due;
    while (!pending_.empty() && pending_.front().due <= t) {
        due.push_back(pending_.front().byte);
        pending_.pop_front();
    }
    return due;
}

} // namespace sim
