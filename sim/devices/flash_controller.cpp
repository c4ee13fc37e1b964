// The embedded flash controller: the latch, the commands and their programming time. A
// command's result lands in the flash when its time is through (FRDY rises); until then a
// read gives the old bytes.
#include "flash_controller.h"

#include "board/regs/mc.h"
#include "sim/core/device.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {
constexpr uint32_t erased_word = 0xFFFFFFFF;

template <typename Bits> Bits with_bit(Bits bits, uint32_t n, bool on) {
    const auto bit = static_cast<Bits>(1u << n);
    return on ? static_cast<Bits>(bits | bit) : static_cast<Bits>(bits & ~bit);
}
} // namespace

FlashController::FlashController(DeviceContext& context) : context_(context) {
    latch_.fill(erased_word);
}

void FlashController::load(std::span<const uint8_t, size> bytes, const FlashNvm& nvm) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    nvm_ = nvm;
}

void FlashController::latch_write(uint32_t offset, uint32_t value, unsigned width) {
    if (width != 32 || offset % 4 != 0) {
        context_.log("MC", EventWhat::flash_latch_narrow, width);
        return;
    }
    latch_[(offset % page_size) / 4] = value;
}

void FlashController::command(uint32_t fcr, uint32_t fmr) {
    const uint32_t cmd = fcr & MC_FCR_FCMD_MASK;
    const uint32_t page = (fcr & MC_FCR_PAGEN_MASK) >> MC_FCR_PAGEN_SHIFT;
    const uint32_t region = page / pages_per_region;
    const bool locked = (nvm_.locks >> region) & 1u;
    if ((fcr & MC_FCR_KEY_MASK) != MC_FCR_KEY) return refuse(proge_, "MC_FCR without its key", fcr);
    if (busy_) return refuse(proge_, "the flash is busy with the last one", fcr);
    switch (cmd) {
    case MC_FCR_FCMD_WP:
    case MC_FCR_FCMD_WPL:
        if (locked) return refuse(locke_, "the page's lock region is locked", fcr);
        write_page(page, (fmr & MC_FMR_NEBP) == 0, cmd == MC_FCR_FCMD_WPL);
        start((fmr & MC_FMR_NEBP) ? program_page_us : write_page_us, fmr);
        return;
    case MC_FCR_FCMD_EA:
        if (nvm_.locks != 0) return refuse(locke_, "a lock region is locked", fcr);
        pending_ = Pending{};
        pending_.erase_all = true;
        start(erase_all_us, fmr);
        return;
    case MC_FCR_FCMD_SLB:
    case MC_FCR_FCMD_CLB: {
        FlashNvm next = nvm_;
        next.locks = with_bit(next.locks, region, cmd == MC_FCR_FCMD_SLB);
        return program_nvm(next, fmr);
    }
    case MC_FCR_FCMD_SGPB:
    case MC_FCR_FCMD_CGPB: {
        if (page >= gpnvm_bits) break;
        FlashNvm next = nvm_;
        next.gpnvm = with_bit(next.gpnvm, page, cmd == MC_FCR_FCMD_SGPB);
        return program_nvm(next, fmr);
    }
    case MC_FCR_FCMD_SSB: {
        FlashNvm next = nvm_;
        next.security = true;
        return program_nvm(next, fmr);
    }
    default:
        break;
    }
    refuse(proge_, "no such command", fcr);
}

void FlashController::program_nvm(const FlashNvm& next, uint32_t fmr) {
    pending_ = Pending{};
    pending_.nvm = next;
    start(nvm_bit_us, fmr);
}

void FlashController::refuse(bool& error, const char* why, uint32_t fcr) {
    error = true;
    context_.log("MC", EventWhat::flash_command_refused, 0, hex32(fcr) + ", " + why);
}

void FlashController::write_page(uint32_t page, bool erase, bool lock) {
    pending_ = Pending{};
    pending_.page = page;
    pending_.nvm = nvm_;
    if (lock) pending_.nvm->locks |= uint16_t(1u << (page / pages_per_region));
    uint8_t* target = pending_.bytes.data();
    std::memcpy(target, bytes_.data() + page * page_size, page_size);
    for (uint32_t w = 0; w < latch_.size(); ++w) {
        uint32_t old = 0;
        std::memcpy(&old, target + 4 * w, 4);
        // Programming only clears bits: without the erase, the page keeps its zeros.
        const uint32_t word = erase ? latch_[w] : (old & latch_[w]);
        std::memcpy(target + 4 * w, &word, 4);
    }
    // The latch is consumed: the next page starts from erased words.
    latch_.fill(erased_word);
}

// The controller counts its programming time in ticks of FMCN master-clock cycles, a tick
// meant to be a microsecond for a page write and 1.5 us for the commands on non-volatile
// bits and the erase: a wrong FMCN makes the time wrong as on the chip.
void FlashController::start(uint32_t microseconds, uint32_t fmr) {
    const uint32_t fmcn = std::max<uint32_t>((fmr & MC_FMR_FMCN_MASK) >> MC_FMR_FMCN_SHIFT, 1);
    const bool page_write = pending_.page.has_value();
    const Cycles ticks = page_write ? microseconds : microseconds * 2 / 3;
    busy_ = true;
    done_ = context_.scheduler().after(ticks * fmcn, {"MC", "flash command done"},
                                       [this] { finish(); });
}

void FlashController::finish() {
    if (pending_.erase_all) std::fill(bytes_.begin(), bytes_.end(), erased_byte);
    if (pending_.page)
        std::memcpy(bytes_.data() + *pending_.page * page_size, pending_.bytes.data(), page_size);
    if (pending_.nvm) nvm_ = *pending_.nvm;
    pending_ = Pending{};
    busy_ = false;
}

uint32_t FlashController::read_status() {
    uint32_t status = (busy_ ? 0 : MC_FSR_FRDY) | (locke_ ? MC_FSR_LOCKE : 0) |
                      (proge_ ? MC_FSR_PROGE : 0) | (nvm_.security ? MC_FSR_SECURITY : 0) |
                      (uint32_t(nvm_.gpnvm) << MC_FSR_GPNVM_SHIFT) |
                      (uint32_t(nvm_.locks) << MC_FSR_LOCKS_SHIFT);
    locke_ = proge_ = false;
    return status;
}

void FlashController::reset_state() {
    if (busy_) {
        context_.scheduler().cancel(done_);
        finish();
    }
    locke_ = proge_ = false;
    latch_.fill(erased_word);
}

} // namespace sim
