// The live line's queue and its frames on the RXD pin, at the rate the firmware set.
#include "sim/parts/live_uart.h"

#include "sim/live/live_links.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Start bit, eight data bits, stop bit.
constexpr Cycles bits_per_character = 10;
} // namespace

LiveUart::LiveUart(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd, size_t capacity,
                   LineFaults faults)
    : context_(context), usart_(usart), port_(port), rxd_(rxd), capacity_(capacity),
      faults_(faults), kept_before_(kept()) {}

LiveUart::~LiveUart() {
    context_.scheduler().cancel(frame_end_);
}

uint64_t LiveUart::kept() const {
    return usart_.received() - usart_.overruns();
}

unsigned LiveUart::baud() const {
    const Cycles per_char = usart_.char_cycles();
    if (per_char == 0) return initial_baud;
    return static_cast<unsigned>((context_.clock().hz() * bits_per_character + per_char / 2) /
                                 per_char);
}

size_t LiveUart::room() const {
    const size_t capacity =
        capacity_ != 0 ? capacity_
                       : static_cast<size_t>(std::ceil(backlog_seconds * baud() /
                                                       static_cast<double>(bits_per_character)));
    return capacity > queued() ? capacity - queued() : 0;
}

size_t LiveUart::arrived(std::span<const uint8_t> bytes) {
    const size_t taken = std::min(bytes.size(), room());
    queue_.insert(queue_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(taken));
    if (!in_flight_) send_next();
    return taken;
}

void LiveUart::send_next() {
    if (queue_.empty()) return;
    // The host's port follows the firmware's rate; a line at an old rate makes way for one at
    // the new rate between two frames (the firmware sets its rate before it listens).
    if (!line_ || line_->baud() != baud()) {
        line_.reset();
        line_.emplace(context_, port_, rxd_, baud(), faults_);
    }
    const Cycles end = line_->send(queue_.front());
    queue_.pop_front();
    in_flight_ = true;
    frame_end_ = context_.scheduler().at(end, {"live line", "frame end"}, [this] { frame_done(); });
}

void LiveUart::frame_done() {
    in_flight_ = false;
    ++sent_;
    send_next();
}

uint64_t LiveUart::lost() const {
    const uint64_t got = kept() - kept_before_;
    return sent_ > got ? sent_ - got : 0;
}

std::string LiveUart::take_transmitted() {
    std::string fresh(usart_.transmitted_since(transmitted_taken_));
    transmitted_taken_ = usart_.transmitted_count();
    return fresh;
}

} // namespace sim
