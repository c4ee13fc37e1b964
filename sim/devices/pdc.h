// The peripheral DMA controller's two channels of one serial peripheral (receive, transmit), as
// registers at the peripheral's base + 0x100: current and next pointer and counter of each
// direction, transfer control and status, stored among the peripheral's own. The peripheral
// hands each received character to store() and asks fetch() for each character to send; the
// channel moves it through the system memory and charges the bus cycles to the processor.
#pragma once

#include "board/AT91SAM7X256.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"

#include <cstdint>
#include <optional>

namespace sim {

class Pdc {
  public:
    // Whether a peripheral's register offset is one of the channels' (their rows are the
    // PDC_REGISTERS list, in the peripheral's table).
    static bool holds(uint32_t offset) { return offset >= PERIPH_RPR && offset <= PERIPH_PTSR; }

    // Bus cycles of a transfer: two master-clock cycles from the peripheral to memory, one from
    // memory to the peripheral. The data sheet does not say whether the processor runs on in
    // them when it does not need the bus; the model takes the slower reading, that it waits
    // through every one of them.
    static constexpr Cycles receive_bus_cycles = 2;
    static constexpr Cycles transmit_bus_cycles = 1;

    // name: the peripheral's, for the log; registers: the peripheral's stored registers, whose
    // table holds the PDC_REGISTERS rows (at offsets from the peripheral's base).
    Pdc(DeviceContext& context, const char* name, StoredRegisters& registers)
        : context_(context), name_(name), reg_(registers) {}

    // After the peripheral's registers have gone back to their reset values (both channels
    // disabled, every pointer and counter 0): no buffer end seen.
    void reset() { endrx_ = endtx_ = false; }

    // A write of one of the channels' registers (the pointers, which only store, included);
    // their reads are of the stored registers.
    void write(uint32_t offset, uint32_t value);

    // Whether the receive channel takes a character now (enabled, a counter left).
    bool receiving() const {
        return (reg_[PERIPH_PTSR] & PERIPH_PTSR_RXTEN) && reg_[PERIPH_RCR] != 0;
    }
    // Stores one received character at PERIPH_RPR; the next buffer takes over when the
    // current one is done.
    void store(uint8_t byte);
    // Whether the transmit channel has a character for the peripheral.
    bool transmitting() const {
        return (reg_[PERIPH_PTSR] & PERIPH_PTSR_TXTEN) && reg_[PERIPH_TCR] != 0;
    }
    // The next character to send, read at PERIPH_TPR (nullopt when the memory does not answer).
    std::optional<uint8_t> fetch();

    // ENDRX, ENDTX, RXBUFF and TXBUFE, as the peripheral's status register shows them.
    uint32_t status() const;

  private:
    // After a character: the pointer on, the counter down, and at 0 the next buffer in.
    void advance(uint32_t& pointer, uint32_t& counter, uint32_t& next_pointer,
                 uint32_t& next_counter, bool& end, const char* direction);

    DeviceContext& context_;
    const char* name_;
    StoredRegisters& reg_;
    // ENDRX / ENDTX: the counter has reached 0 since a counter of the direction was written.
    bool endrx_ = false, endtx_ = false;
};

} // namespace sim
