// For tests of the USART model and the GPS feed: USART0 set up as the firmware's serial module
// does it, and the receive side polled as its getkey does.
#pragma once

#include "board/AT91SAM7X256.h"
#include "sim/core/bus.h"

#include <cstdint>

namespace sim::test {

inline void usart0_init(BusPort& bus, uint32_t cd) {
    bus.write32(PMC_PCER, 1u << ID_US0);
    bus.write32(PIOA_PDR, PA_RXD0 | PA_TXD0);
    bus.write32(PIOA_ASR, PA_RXD0 | PA_TXD0);
    bus.write32(USART0_BASE + US_CR, 0xAC);
    bus.write32(USART0_BASE + US_MR, 0x8C0);
    bus.write32(USART0_BASE + US_IER, 0);
    bus.write32(USART0_BASE + US_IDR, 0xFFFF);
    bus.write32(USART0_BASE + US_BRGR, cd);
    bus.write32(USART0_BASE + US_CR, 0x50);
    bus.write32(USART0_BASE + US_RTOR, 0);
    bus.write32(USART0_BASE + US_TTGR, 0);
    bus.write32(USART0_BASE + US_FIDI, 0);
    bus.write32(USART0_BASE + US_IF, 0);
}

inline uint8_t getkey(BusPort& bus) {
    while ((bus.read32(USART0_BASE + US_CSR) & US_CSR_RXRDY) == 0) {
    }
    return static_cast<uint8_t>(bus.read32(USART0_BASE + US_RHR));
}

} // namespace sim::test
