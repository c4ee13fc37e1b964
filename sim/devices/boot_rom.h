// The boot ROM's side that the processor sees: a page of ARM code of our own (the reset
// vector, a loop that waits on ROM_CALL, a call through BX with the return address in the ROM
// and a write of ROM_BACK on the way back) and the two words behind it. What the ROM does (the
// monitor on the DBGU) is a host model that hands the processor routines to call and hears
// of each return; the processor waits in a poll the CPU skips. Reads have no side effect.
#pragma once

#include "board/regs/rom.h"
#include "sim/core/device.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace sim {

class BootRom final : public Device {
  public:
    // The ROM page's words, from its base; the same bytes seen at 0 when the chip boots here.
    static const std::array<uint32_t, ROM_CODE_SIZE / 4>& code();

    BootRom();
    const char* name() const override { return "ROM"; }
    void reset() override;

    // Who hears of each return from a routine called.
    void on_returned(std::function<void()> f) { returned_ = std::move(f); }
    // ROM_CALL shows this routine until it returns: the processor's next poll calls it.
    void call(uint32_t address) { call_ = address; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;

    std::function<void()> returned_;
    std::optional<uint32_t> call_;
};

} // namespace sim
