// Lines as the firmware read them from US_RHR, with the overrun losses marked in place.
#include "sim/parts/received_lines.h"

#include <algorithm>
#include <utility>

namespace sim {

ReceivedLines::ReceivedLines(DeviceContext& context, Usart& usart)
    : context_(context), usart_(usart) {
    usart_.add_rx_reader(this);
}

ReceivedLines::~ReceivedLines() {
    usart_.remove_rx_reader(this);
}

void ReceivedLines::rx_read(uint8_t byte, uint64_t lost_before) {
    lost_ += lost_before;
    // A burst of losses longer than a line is one line's worth of marks.
    line_.append(std::min<uint64_t>(lost_before, longest), '~');
    line_ += static_cast<char>(byte);
    if (byte != '\n' && line_.size() < longest) return;
    context_.log(usart_.name(), EventWhat::line_received, lost_, std::move(line_));
    line_.clear();
    lost_ = 0;
}

} // namespace sim
