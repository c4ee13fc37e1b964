// The peripheral DMA controller's channel registers as each serial peripheral carries them, at
// offsets from the peripheral's base, and the status bits the channel sets in US_CSR.
#pragma once

#include <stdint.h>

// ---- PDC: one receive and one transmit channel per USART, at the USART's base + 0x100 ----
constexpr uint32_t PERIPH_RPR = 0x100;  // receive pointer: where the next character goes
constexpr uint32_t PERIPH_RCR = 0x104;  // receive counter: characters left in that buffer
constexpr uint32_t PERIPH_TPR = 0x108;  // transmit pointer
constexpr uint32_t PERIPH_TCR = 0x10C;  // transmit counter
constexpr uint32_t PERIPH_RNPR = 0x110; // receive next pointer: the buffer after the current one
constexpr uint32_t PERIPH_RNCR = 0x114; // receive next counter
constexpr uint32_t PERIPH_TNPR = 0x118; // transmit next pointer
constexpr uint32_t PERIPH_TNCR = 0x11C; // transmit next counter
constexpr uint32_t PERIPH_PTCR = 0x120; // transfer control (write only)
constexpr uint32_t PERIPH_PTSR = 0x124; // transfer status (read only)

// The counters are 16 bits wide.
constexpr uint32_t PERIPH_COUNTER_MASK = 0xFFFF;

// PERIPH_PTCR: enable and disable of each direction; PERIPH_PTSR shows the enables.
constexpr uint32_t PERIPH_PTCR_RXTEN = 1u << 0;
constexpr uint32_t PERIPH_PTCR_RXTDIS = 1u << 1;
constexpr uint32_t PERIPH_PTCR_TXTEN = 1u << 8;
constexpr uint32_t PERIPH_PTCR_TXTDIS = 1u << 9;
constexpr uint32_t PERIPH_PTSR_RXTEN = 1u << 0;
constexpr uint32_t PERIPH_PTSR_TXTEN = 1u << 8;

// US_CSR bits of the channels: ENDRX/ENDTX, the counter has reached 0 since a counter was last
// written; RXBUFF/TXBUFE, both counters of the direction are 0.
constexpr uint32_t US_CSR_ENDRX = 1u << 3;
constexpr uint32_t US_CSR_ENDTX = 1u << 4;
constexpr uint32_t US_CSR_TXBUFE = 1u << 11;
constexpr uint32_t US_CSR_RXBUFF = 1u << 12;
