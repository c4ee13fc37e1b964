// PIO controller model. Covers pin ownership (PIO or peripheral A/B), output drivers and
// latches, open drain, pull-ups, outside drivers, and the sampled pin levels; stores the glitch
// filter and interrupt registers without acting on them (no input-change interrupts).
#include "pio.h"

#include <string>

namespace sim {

namespace {
constexpr uint32_t register_base = 0; // one of two ports: the names are offsets
constexpr Register register_table[] = {PIO_REGISTERS(SIM_REGISTER)};
} // namespace

Pio::Pio(DeviceContext& context, const char* name)
    : Device(register_table), context_(context), name_(name), psr_(reset_value(PIO_PSR)),
      osr_(reset_value(PIO_OSR)), ifsr_(reset_value(PIO_IFSR)), odsr_(reset_value(PIO_ODSR)),
      imr_(reset_value(PIO_IMR)), isr_(reset_value(PIO_ISR)), mdsr_(reset_value(PIO_MDSR)),
      pusr_(reset_value(PIO_PUSR)), absr_(reset_value(PIO_ABSR)), owsr_(reset_value(PIO_OWSR)) {
    update();
}

// What outside devices drive on the pins stays: they are not the PIO's.
void Pio::reset() {
    psr_ = reset_value(PIO_PSR);
    osr_ = reset_value(PIO_OSR);
    ifsr_ = reset_value(PIO_IFSR);
    odsr_ = reset_value(PIO_ODSR);
    imr_ = reset_value(PIO_IMR);
    isr_ = reset_value(PIO_ISR);
    mdsr_ = reset_value(PIO_MDSR);
    pusr_ = reset_value(PIO_PUSR);
    absr_ = reset_value(PIO_ABSR);
    owsr_ = reset_value(PIO_OWSR);
    pdsr_ = reset_value(PIO_PDSR); // the input synchroniser too, till the clock runs again
    update();
}

uint32_t Pio::read(uint32_t offset) {
    switch (offset) {
    case PIO_PSR:
        return psr_;
    case PIO_OSR:
        return osr_;
    case PIO_IFSR:
        return ifsr_;
    case PIO_ODSR:
        return odsr_;
    case PIO_PDSR:
        if (clock_) return levels_;
        if (!clock_off_reported_) {
            context_.log(name_, EventWhat::pins_not_sampled);
            clock_off_reported_ = true;
        }
        return pdsr_;
    case PIO_IMR:
        return imr_;
    case PIO_ISR:
        return isr_;
    case PIO_MDSR:
        return mdsr_;
    case PIO_PUSR:
        return pusr_;
    case PIO_ABSR:
        return absr_;
    case PIO_OWSR:
        return owsr_;
    default:
        unmodelled(offset, "read");
    }
}

void Pio::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case PIO_PER:
        psr_ |= value;
        break;
    case PIO_PDR:
        psr_ &= ~value;
        break;
    case PIO_OER:
        osr_ |= value;
        break;
    case PIO_ODR:
        osr_ &= ~value;
        break;
    case PIO_IFER:
        ifsr_ |= value;
        return;
    case PIO_IFDR:
        ifsr_ &= ~value;
        return;
    // Most port stores (the LCD's bus cycles) set or clear latches of push-pull outputs: those
    // pins follow their latches and no other pin moves, so no level needs recomputing.
    case PIO_SODR:
        odsr_ |= value;
        if ((value & ~push_pull_) == 0) return publish(levels_ | value);
        break;
    case PIO_CODR:
        odsr_ &= ~value;
        if ((value & ~push_pull_) == 0) return publish(levels_ & ~value);
        break;
    // A direct write of the latches reaches only the pins enabled in OWSR.
    case PIO_ODSR:
        odsr_ = (odsr_ & ~owsr_) | (value & owsr_);
        break;
    case PIO_IER:
        imr_ |= value;
        return;
    case PIO_IDR:
        imr_ &= ~value;
        return;
    case PIO_MDER:
        mdsr_ |= value;
        break;
    case PIO_MDDR:
        mdsr_ &= ~value;
        break;
    case PIO_PUDR:
        pusr_ |= value;
        break;
    case PIO_PUER:
        pusr_ &= ~value;
        break;
    case PIO_ASR:
        absr_ &= ~value;
        return;
    case PIO_BSR:
        absr_ |= value;
        return;
    case PIO_OWER:
        owsr_ |= value;
        return;
    case PIO_OWDR:
        owsr_ &= ~value;
        return;
    default:
        unmodelled(offset, "write");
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
}

void Pio::remove_listener(const PinListener& listener) {
    std::erase_if(listeners_, [&](const Subscription& s) { return s.listener == &listener; });
    listened_ = 0;
    for (const Subscription& s : listeners_)
        listened_ |= s.mask;
}

void Pio::set_clock(bool on) {
    if (clock_ && !on) pdsr_ = levels_;
    clock_ = on;
}

// Recomputes every pin's level and publishes the ones that changed.
void Pio::update() {
    // The PIO drives a pin that it controls with its output on; an open-drain pin only low.
    push_pull_ = psr_ & osr_ & ~mdsr_;
    uint32_t pio_drives = psr_ & osr_ & ~(mdsr_ & odsr_);
    uint32_t outside = driven_mask_ & ~pio_drives;
    uint32_t floating = ~(pio_drives | outside);
    uint32_t pulled = floating & ~pusr_;
    uint32_t levels = (pio_drives & odsr_) | (outside & driven_levels_) | pulled;

    uint32_t undefined = floating & pusr_ & ~undefined_reported_;
    if (undefined != 0) report_undefined(undefined);
    publish(levels);
}

// This runs on every port store (millions per screen): a few mask operations and, only when
// a listened pin changed, a call out to the listeners.
void Pio::publish(uint32_t levels) {
    uint32_t changed = levels ^ levels_;
    levels_ = levels;
    if (changed & listened_) notify(changed, levels);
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
