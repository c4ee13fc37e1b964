// The flash's speed against the master clock: a clock faster than the flash's wait states allow
// would have the chip read wrong code. The board runs on (the model cannot tell what the chip
// would read) and warns, once.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/elf_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The fastest master clock the flash allows with each number of wait states (AT91SAM7X data
// sheet, Embedded Flash characteristics: 30 MHz with none, 55 MHz, the chip's limit, with one).
constexpr uint64_t flash_max_hz(unsigned wait_states) {
    return wait_states == 0 ? 30'000'000 : 55'000'000;
}

// Inline: asked after every peripheral store.
inline bool flash_too_slow(const Board& board) {
    return board.mck_hz() > flash_max_hz(board.flash_wait_states());
}

class FlashSpeedCheck {
  public:
    // The board, the image (to name the code) and the time line (the access's PC), which
    // outlive the check.
    FlashSpeedCheck(Board& board, const ElfImage& elf, const BlockTimeline& time)
        : board_(board), elf_(elf), time_(time) {}

    // The flash is too slow (flash_too_slow): the board's log and the run's warning say so,
    // the first time only.
    [[gnu::cold, gnu::noinline]] void warn();
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    Board& board_;
    const ElfImage& elf_;
    const BlockTimeline& time_;
    std::vector<std::string> warnings_;
};

} // namespace sim
