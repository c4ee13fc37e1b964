// The live line's bytes as waveforms on the RXD pin, at the rate the firmware set.
#include "sim/parts/live_uart.h"

#include "sim/live/live_links.h"

#include <algorithm>

namespace sim {

namespace {
// Start bit, eight data bits, stop bit.
constexpr Cycles bits_per_character = 10;
} // namespace

LiveUart::LiveUart(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd)
    : context_(context), usart_(usart), port_(port), rxd_(rxd), kept_before_(kept()) {}

uint64_t LiveUart::kept() const {
    return usart_.received() - usart_.overruns();
}

unsigned LiveUart::baud() const {
    const Cycles per_char = usart_.char_cycles();
    if (per_char == 0) return initial_baud;
    return static_cast<unsigned>((context_.clock().hz() * bits_per_character + per_char / 2) /
                                 per_char);
}

void LiveUart::arrived(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    // The host's port follows the firmware's rate; a line at an old rate makes way for one at
    // the new rate (the firmware sets its rate before it listens).
    if (!line_ || line_->baud() != baud()) {
        line_.reset();
        line_.emplace(context_, port_, rxd_, baud());
    }
    for (uint8_t byte : bytes)
        line_end_ = line_->send(byte);
    delivered_ += bytes.size();
}

uint64_t LiveUart::lost() const {
    const uint64_t got = kept() - kept_before_;
    return delivered_ > got ? delivered_ - got : 0;
}

std::string LiveUart::take_transmitted() {
    const std::string& all = usart_.transmitted();
    std::string fresh = all.substr(std::min(transmitted_taken_, all.size()));
    transmitted_taken_ = all.size();
    return fresh;
}

} // namespace sim
