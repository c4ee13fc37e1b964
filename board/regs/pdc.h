// PDC: the peripheral DMA controller's channels, one receive and one transmit channel per
// serial peripheral, at the peripheral's base + 0x100. Register names are offsets from that
// base; the status bits the channels set are in the peripheral's status register (US_CSR).
#pragma once

#include "board/regs/reg_defs.h"

#define PERIPH_RPR REG_U32(0x100)  // receive pointer: where the next character goes
#define PERIPH_RCR REG_U32(0x104)  // receive counter: characters left in that buffer
#define PERIPH_TPR REG_U32(0x108)  // transmit pointer
#define PERIPH_TCR REG_U32(0x10C)  // transmit counter
#define PERIPH_RNPR REG_U32(0x110) // receive next pointer: the buffer after the current one
#define PERIPH_RNCR REG_U32(0x114) // receive next counter
#define PERIPH_TNPR REG_U32(0x118) // transmit next pointer
#define PERIPH_TNCR REG_U32(0x11C) // transmit next counter
#define PERIPH_PTCR REG_U32(0x120) // transfer control
#define PERIPH_PTSR REG_U32(0x124) // transfer status

// After reset every pointer and counter reads 0 and both channels are disabled.
#define PDC_REGISTERS(X)                                                                           \
    X(PERIPH_RPR, read_write, 0)                                                                   \
    X(PERIPH_RCR, read_write, 0)                                                                   \
    X(PERIPH_TPR, read_write, 0)                                                                   \
    X(PERIPH_TCR, read_write, 0)                                                                   \
    X(PERIPH_RNPR, read_write, 0)                                                                  \
    X(PERIPH_RNCR, read_write, 0)                                                                  \
    X(PERIPH_TNPR, read_write, 0)                                                                  \
    X(PERIPH_TNCR, read_write, 0)                                                                  \
    X(PERIPH_PTCR, write_only, 0)                                                                  \
    X(PERIPH_PTSR, read_only, 0)

// The counters are 16 bits wide.
#define PERIPH_COUNTER_MASK REG_U32(0xFFFF)

// PERIPH_PTCR: enable and disable of each direction; PERIPH_PTSR shows the enables.
#define PERIPH_PTCR_RXTEN (REG_U32(1) << 0)
#define PERIPH_PTCR_RXTDIS (REG_U32(1) << 1)
#define PERIPH_PTCR_TXTEN (REG_U32(1) << 8)
#define PERIPH_PTCR_TXTDIS (REG_U32(1) << 9)
#define PERIPH_PTSR_RXTEN (REG_U32(1) << 0)
#define PERIPH_PTSR_TXTEN (REG_U32(1) << 8)
