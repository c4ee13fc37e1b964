// Model of one AT91SAM7X256 parallel I/O controller (PIOA or PIOB): 32 pins whose levels come
// from the PIO's output latches, an outside device, or the pull-ups, published as signals.
#pragma once

#include "board/regs/pio.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// Receives the pins of a port whose level changed. Called only when a pin in the listener's
// mask changed, with the changed pins and the levels of all 32 pins after the change.
class PinListener {
  public:
    virtual void pins_changed(uint32_t changed, uint32_t levels) = 0;

  protected:
    ~PinListener() = default;
};

class Pio final : public Device {
  public:
    Pio(DeviceContext& context, const char* name);

    const char* name() const override { return name_; }
    void reset() override;

    // Levels of the 32 pins now (an undefined pin reads 0).
    uint32_t levels() const { return levels_; }
    // For the peripherals whose pins these are.
    uint32_t psr() const { return reg(PIO_PSR); }   // 1 = pin controlled by the PIO
    uint32_t absr() const { return reg(PIO_ABSR); } // 1 = peripheral B selected

    // An outside device drives the pins in mask to `levels`; the other pins' outside drivers
    // stay as they are (the LCD's data bus and a serial line can share a port).
    void drive(uint32_t mask, uint32_t levels);
    // The outside devices on the pins in mask let them go.
    void release(uint32_t mask);
    // The listener must outlive the port, or be removed before it goes.
    void add_listener(PinListener& listener, uint32_t mask);
    void remove_listener(const PinListener& listener);
    // The PIO's peripheral clock (PMC_PCSR): without it PDSR does not sample the pins.
    void set_clock(bool on);

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    void update();
    void publish(uint32_t levels);
    void choose_sole_listener();
    // Out of the per-store path: logs pins that became undefined for the first time; tells
    // the listeners of the pins in `changed`.
    [[gnu::cold, gnu::noinline]] void report_undefined(uint32_t pins);
    [[gnu::noinline]] void notify(uint32_t changed, uint32_t levels);

    DeviceContext& context_;
    const char* name_;
    uint32_t driven_mask_ = 0, driven_levels_ = 0;
    uint32_t levels_ = 0;
    uint32_t push_pull_ = 0; // pins the PIO drives high and low: their level is their latch
    bool clock_ = false;
    bool clock_off_reported_ = false;
    uint32_t undefined_reported_ = 0;
    struct Subscription {
        PinListener* listener;
        uint32_t mask;
    };
    std::vector<Subscription> listeners_;
    uint32_t listened_ = 0; // the pins some listener has in its mask
    // The listener with the most pins that no other listener watches, and those pins: a
    // change of only those (most port stores, the LCD's strobes) reaches it directly.
    PinListener* sole_ = nullptr;
    uint32_t sole_pins_ = 0;
};

} // namespace sim
