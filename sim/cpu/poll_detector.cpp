// The poll detector's comparison of one iteration with the ones before.
#include "sim/cpu/poll_detector.h"

namespace sim {

bool PollDetector::same_again(uint32_t address, const Registers& state) {
    if (count_ > 0 && address == poll_address_ && reads_ == poll_reads_ && state == poll_state_)
        return ++count_ >= iterations_before_skip;
    poll_address_ = address;
    poll_reads_ = reads_;
    poll_state_ = state;
    count_ = 1;
    return false;
}

} // namespace sim
