// PIO controller model. Covers pin ownership (PIO or peripheral A/B), output drivers and
// latches, open drain, pull-ups, outside drivers, and the sampled pin levels; stores the glitch
// filter and interrupt registers without acting on them (no input-change interrupts).
#include "pio.h"

#include <bit>
#include <string>

namespace sim {

namespace {
constexpr uint32_t register_base = 0; // one of two ports: the names are offsets
constexpr Register register_table[] = {PIO_REGISTERS(SIM_REGISTER)};
} // namespace

Pio::Pio(DeviceContext& context, const char* name)
    : Device(register_table, register_base), context_(context), name_(name) {
    update();
}

// What outside devices drive on the pins stays: they are not the PIO's. PDSR's last sample goes
// back to its reset value with the rest, till the clock runs again.
void Pio::reset() {
    reset_registers();
    update();
}

// The status registers are stored, written through their enable and disable pairs.
uint32_t Pio::read(uint32_t offset) {
    if (offset != PIO_PDSR) return Device::read(offset);
    if (clock_) return levels_;
    if (!clock_off_reported_) {
        context_.log(name_, EventWhat::pins_not_sampled);
        clock_off_reported_ = true;
    }
    return reg(PIO_PDSR);
}

void Pio::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case PIO_PER:
        reg(PIO_PSR) |= value;
        break;
    case PIO_PDR:
        reg(PIO_PSR) &= ~value;
        break;
    case PIO_OER:
        reg(PIO_OSR) |= value;
        break;
    case PIO_ODR:
        reg(PIO_OSR) &= ~value;
        break;
    case PIO_IFER:
        reg(PIO_IFSR) |= value;
        return;
    case PIO_IFDR:
        reg(PIO_IFSR) &= ~value;
        return;
    // Most port stores (the LCD's bus cycles) set or clear latches of push-pull outputs: those
    // pins follow their latches and no other pin moves, so no level needs recomputing.
    case PIO_SODR:
        reg(PIO_ODSR) |= value;
        if ((value & ~push_pull_) == 0) return publish(levels_ | value);
        break;
    case PIO_CODR:
        reg(PIO_ODSR) &= ~value;
        if ((value & ~push_pull_) == 0) return publish(levels_ & ~value);
        break;
    // A direct write of the latches reaches only the pins enabled in OWSR (the LCD's data
    // lines, where a driver changes them in one store).
    case PIO_ODSR: {
        const uint32_t writable = reg(PIO_OWSR);
        reg(PIO_ODSR) = (reg(PIO_ODSR) & ~writable) | (value & writable);
        if ((writable & ~push_pull_) == 0)
            return publish((levels_ & ~writable) | (value & writable));
        break;
    }
    case PIO_IER:
        reg(PIO_IMR) |= value;
        return;
    case PIO_IDR:
        reg(PIO_IMR) &= ~value;
        return;
    case PIO_MDER:
        reg(PIO_MDSR) |= value;
        break;
    case PIO_MDDR:
        reg(PIO_MDSR) &= ~value;
        break;
    case PIO_PUDR:
        reg(PIO_PUSR) |= value;
        break;
    case PIO_PUER:
        reg(PIO_PUSR) &= ~value;
        break;
    case PIO_ASR:
        reg(PIO_ABSR) &= ~value;
        return;
    case PIO_BSR:
        reg(PIO_ABSR) |= value;
        return;
    case PIO_OWER:
        reg(PIO_OWSR) |= value;
        return;
    case PIO_OWDR:
        reg(PIO_OWSR) &= ~value;
        return;
    default:
        Device::write(offset, value);
        return;
    }
    update();
}

void Pio::drive(uint32_t mask, uint32_t levels) {
    driven_mask_ |= mask;
    driven_levels_ = (driven_levels_ & ~mask) | (levels & mask);
    update();
}

void Pio::release(uint32_t mask) {
    driven_mask_ &= ~mask;
    driven_levels_ &= ~mask;
    update();
}

void Pio::add_listener(PinListener& listener, uint32_t mask) {
    listeners_.push_back({&listener, mask});
    listened_ |= mask;
    choose_sole_listener();
}

void Pio::remove_listener(const PinListener& listener) {
    std::erase_if(listeners_, [&](const Subscription& s) { return s.listener == &listener; });
    listened_ = 0;
    for (const Subscription& s : listeners_)
        listened_ |= s.mask;
    choose_sole_listener();
}

void Pio::choose_sole_listener() {
    sole_ = nullptr;
    sole_pins_ = 0;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        uint32_t others = 0;
        for (size_t j = 0; j < listeners_.size(); ++j)
            if (j != i) others |= listeners_[j].mask;
        const uint32_t own = listeners_[i].mask & ~others;
        if (std::popcount(own) > std::popcount(sole_pins_)) {
            sole_ = listeners_[i].listener;
            sole_pins_ = own;
        }
    }
}

void Pio::set_clock(bool on) {
    if (clock_ && !on) reg(PIO_PDSR) = levels_;
    clock_ = on;
}

// Recomputes every pin's level and publishes the ones that changed.
void Pio::update() {
    // The PIO drives a pin that it controls with its output on; an open-drain pin only low.
    push_pull_ = reg(PIO_PSR) & reg(PIO_OSR) & ~reg(PIO_MDSR);
    uint32_t pio_drives = reg(PIO_PSR) & reg(PIO_OSR) & ~(reg(PIO_MDSR) & reg(PIO_ODSR));
    uint32_t outside = driven_mask_ & ~pio_drives;
    uint32_t floating = ~(pio_drives | outside);
    uint32_t pulled = floating & ~reg(PIO_PUSR);
    uint32_t levels = (pio_drives & reg(PIO_ODSR)) | (outside & driven_levels_) | pulled;

    uint32_t undefined = floating & reg(PIO_PUSR) & ~undefined_reported_;
    if (undefined != 0) report_undefined(undefined);
    publish(levels);
}

// This runs on every port store (millions per screen): a few mask operations and, only when
// a listened pin changed, a call out to the listeners; when every listened pin that changed is
// the sole listener's alone, no other listener would be told, and it is called directly.
void Pio::publish(uint32_t levels) {
    const uint32_t changed = levels ^ levels_;
    levels_ = levels;
    const uint32_t heard = changed & listened_;
    if (heard == 0) return;
    if ((heard & ~sole_pins_) == 0) return sole_->pins_changed(changed, levels);
    notify(changed, levels);
}

void Pio::notify(uint32_t changed, uint32_t levels) {
    for (const Subscription& s : listeners_) {
        if (changed & s.mask) s.listener->pins_changed(changed, levels);
    }
}

void Pio::report_undefined(uint32_t pins) {
    for (unsigned pin = 0; pin < 32; ++pin) {
        if ((pins >> pin) & 1u) context_.log(name_, EventWhat::pin_undefined, pin);
    }
    undefined_reported_ |= pins;
}

} // namespace sim
