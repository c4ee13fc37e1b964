// The sender's side of a serial line: frames laid out in master-clock cycles at the sender's
// rate, their bits flipped at the bit error rate, and one scheduler event per level change.
#include "uart_line.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// The waveform's time base is master-clock cycles; its rate is given in thousandths of a baud
// so that a rate off by a fraction of a percent keeps its fraction.
constexpr uint64_t rate_scale = 1000;
} // namespace

UartLine::UartLine(DeviceContext& context, Pio& port, uint32_t pin, uint32_t baud,
                   LineFaults faults)
    : context_(context), port_(port), pin_(pin),
      baud_(baud * (1 + faults.baud_error_percent / 100)), bit_error_rate_(faults.bit_error_rate),
      random_(faults.seed) {
    port_.drive(pin_, pin_);
}

UartLine::~UartLine() {
    context_.scheduler().cancel(event_);
    port_.release(pin_);
}

uint16_t UartLine::noisy(uint16_t levels) {
    if (bit_error_rate_ <= 0) return levels;
    std::bernoulli_distribution flip(std::min(bit_error_rate_, 1.0));
    for (unsigned bit = 0; bit < trace::uart_frame_bits; ++bit)
        if (flip(random_)) levels ^= static_cast<uint16_t>(1u << bit);
    return levels;
}

Cycles UartLine::send(uint8_t character) {
    const Cycles start = std::max(context_.now(), free_at_);
    const uint64_t ticks_per_second = context_.clock().hz() * rate_scale;
    const auto rate = static_cast<uint32_t>(std::lround(baud_ * rate_scale));
    const uint16_t levels = noisy(trace::uart_frame_levels(character));
    const bool idle = edges_.empty();
    for (const trace::LineEdge& edge :
         trace::uart_frame_edges(levels, start, ticks_per_second, rate))
        edges_.push_back(edge);
    free_at_ = trace::uart_bit_time(start, trace::uart_frame_bits, ticks_per_second, rate);
    // A stop bit flipped low ends the frame low; the line is idle (high) again after it.
    if (!edges_.empty() && !edges_.back().level) edges_.push_back({free_at_, true});
    if (idle && !edges_.empty())
        event_ = context_.scheduler().at(edges_.front().time, {"UART line", "level change"},
                                         [this] { next_edge(); });
    return free_at_;
}

void UartLine::next_edge() {
    const trace::LineEdge edge = edges_.front();
    edges_.pop_front();
    port_.drive(pin_, edge.level ? pin_ : 0);
    if (!edges_.empty())
        event_ = context_.scheduler().at(edges_.front().time, {"UART line", "level change"},
                                         [this] { next_edge(); });
}

} // namespace sim
