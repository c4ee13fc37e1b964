// The warning of a master clock that outruns the flash.
#include "sim/cpu/flash_speed.h"

namespace sim {

// Logs a clock too fast for the flash and keeps one warning text; the non-empty list itself marks
// the warning as given.
void FlashSpeedCheck::warn() {
    if (!warnings_.empty()) return;
    const unsigned fws = board_.flash_wait_states();
    // With no wait states this reads "FWS 0 allows at most 30000000 Hz".
    const std::string limit = "FWS " + std::to_string(fws) + " allows at most " +
                              std::to_string(flash_max_hz(fws)) + " Hz";
    board_.context().log("CPU", EventWhat::flash_too_slow, board_.mck_hz(), limit);
    warnings_.push_back("master clock " + std::to_string(board_.mck_hz()) +
                        " Hz is too fast for the flash: " + limit + " (from PC " +
                        elf_.describe_address(time_.access_pc()) + ")");
}

} // namespace sim
