// The flash window's page latch on the CPU's side: the store goes to the controller, and the
// engine's copy of it in the flash's bytes is taken back.
#include "sim/cpu/flash_latch.h"

#include <cstring>

namespace sim {

bool FlashLatch::latch_store(uint32_t address, unsigned size, uint32_t value) {
    namespace mm = memory_map;
    const bool in_window = address - mm::flash_base < mm::flash_size ||
                           (!engine_.rom_at_zero() && address < mm::flash_size);
    if (!in_window || size > 8) return false;
    put_back(); // the store before this one is through
    LatchedStore s{address, size, {}};
    std::memcpy(s.old.data(), engine_.host_pointer(address, size), size);
    latched_ = s;
    flash_.latch_write(address % mm::flash_size, value, 8 * size);
    return true;
}

void FlashLatch::put_back_latched() {
    std::memcpy(engine_.host_pointer(latched_->address, latched_->size), latched_->old.data(),
                latched_->size);
    latched_.reset();
}

} // namespace sim
