// The live line's bytes as scheduler events on the board's clock, one per character.
#include "sim/parts/live_uart.h"

#include "sim/live/live_links.h"

#include <algorithm>

namespace sim {

LiveUart::LiveUart(DeviceContext& context, Usart& usart) : context_(context), usart_(usart) {}

LiveUart::~LiveUart() {
    context_.scheduler().cancel(event_);
}

unsigned LiveUart::baud() const {
    const Cycles per_char = usart_.char_cycles();
    if (per_char == 0) return initial_baud;
    // A character is RxTimeline::bits_per_character bit times of 16 x CD cycles each.
    return static_cast<unsigned>(
        (context_.clock().hz() * RxTimeline::bits_per_character + per_char / 2) / per_char);
}

void LiveUart::arrived(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    timeline_.arrived(bytes, context_.clock().seconds(), baud());
    if (!context_.scheduler().pending(event_)) schedule_next();
}

void LiveUart::schedule_next() {
    const std::optional<double> due = timeline_.next_due();
    if (!due) return;
    const double wait = std::max(0.0, *due - context_.clock().seconds());
    event_ = context_.scheduler().at(context_.clock().cycles_after_seconds(wait),
                                     [this] { deliver_due(); });
}

void LiveUart::deliver_due() {
    // The event's cycle is rounded to the clock; half a cycle of slack takes the byte it was
    // scheduled for.
    const double slack = 0.5 / static_cast<double>(context_.clock().hz());
    for (uint8_t byte : timeline_.take_due(context_.clock().seconds() + slack)) {
        lost_ += usart_.rx_arrive(byte);
        ++delivered_;
    }
    schedule_next();
}

std::string LiveUart::take_transmitted() {
    const std::string& all = usart_.transmitted();
    std::string fresh = all.substr(std::min(transmitted_taken_, all.size()));
    transmitted_taken_ = all.size();
    return fresh;
}

} // namespace sim
