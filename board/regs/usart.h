// USART: USART0 (0xFFFC0000) and USART1 (0xFFFC4000). Register names are offsets from a
// USART's base. Their pins are on port A, peripheral A function.
#pragma once

#include "board/regs/reg_defs.h"

#define USART0_BASE REG_U32(0xFFFC0000)
#define USART1_BASE REG_U32(0xFFFC4000)
#define US_CR REG_U32(0x00)   // control
#define US_MR REG_U32(0x04)   // mode
#define US_IER REG_U32(0x08)  // interrupt enable
#define US_IDR REG_U32(0x0C)  // interrupt disable
#define US_IMR REG_U32(0x10)  // interrupt mask
#define US_CSR REG_U32(0x14)  // channel status
#define US_RHR REG_U32(0x18)  // receive holding
#define US_THR REG_U32(0x1C)  // transmit holding
#define US_BRGR REG_U32(0x20) // baud rate generator: CD in bits 15:0
#define US_RTOR REG_U32(0x24) // receiver time-out
#define US_TTGR REG_U32(0x28) // transmitter time-guard
// 0x2C-0x3C reserved
#define US_FIDI REG_U32(0x40) // FI over DI ratio
#define US_NER REG_U32(0x44)  // number of errors
// 0x48 reserved
#define US_IF REG_U32(0x4C) // IrDA filter

// After reset everything reads 0 but the FI over DI ratio (372) and the status bits of the DMA
// channels' counters, all 0 (RXBUFF, TXBUFE).
#define US_REGISTERS(X)                                                                            \
    X(US_CR, write_only, 0)                                                                        \
    X(US_MR, read_write, 0)                                                                        \
    X(US_IER, write_only, 0)                                                                       \
    X(US_IDR, write_only, 0)                                                                       \
    X(US_IMR, read_only, 0)                                                                        \
    X(US_CSR, read_only, US_CSR_RXBUFF | US_CSR_TXBUFE)                                            \
    X(US_RHR, read_only, 0)                                                                        \
    X(US_THR, write_only, 0)                                                                       \
    X(US_BRGR, read_write, 0)                                                                      \
    X(US_RTOR, read_write, 0)                                                                      \
    X(US_TTGR, read_write, 0)                                                                      \
    X(US_FIDI, read_write, 0x00000174)                                                             \
    X(US_NER, read_only, 0)                                                                        \
    X(US_IF, read_write, 0)

#define US_CR_RSTRX (REG_U32(1) << 2)
#define US_CR_RSTTX (REG_U32(1) << 3)
#define US_CR_RXEN (REG_U32(1) << 4)
#define US_CR_RXDIS (REG_U32(1) << 5)
#define US_CR_TXEN (REG_U32(1) << 6)
#define US_CR_TXDIS (REG_U32(1) << 7)
#define US_CR_RSTSTA (REG_U32(1) << 8)

#define US_MR_USCLKS_SHIFT 4
#define US_MR_USCLKS_MCK (REG_U32(0) << US_MR_USCLKS_SHIFT)
#define US_MR_CHRL_SHIFT 6
#define US_MR_CHRL_5_BITS (REG_U32(0) << US_MR_CHRL_SHIFT)
#define US_MR_CHRL_6_BITS (REG_U32(1) << US_MR_CHRL_SHIFT)
#define US_MR_CHRL_7_BITS (REG_U32(2) << US_MR_CHRL_SHIFT)
#define US_MR_CHRL_8_BITS (REG_U32(3) << US_MR_CHRL_SHIFT)
#define US_MR_SYNC (REG_U32(1) << 8)
#define US_MR_PAR_SHIFT 9
#define US_MR_PAR_EVEN (REG_U32(0) << US_MR_PAR_SHIFT)
#define US_MR_PAR_ODD (REG_U32(1) << US_MR_PAR_SHIFT)
#define US_MR_PAR_NONE (REG_U32(4) << US_MR_PAR_SHIFT)
#define US_MR_NBSTOP_SHIFT 12
#define US_MR_NBSTOP_1_BIT (REG_U32(0) << US_MR_NBSTOP_SHIFT)
#define US_MR_CHMODE_SHIFT 14
#define US_MR_CHMODE_NORMAL (REG_U32(0) << US_MR_CHMODE_SHIFT)
#define US_MR_OVER (REG_U32(1) << 19)

#define US_CSR_RXRDY (REG_U32(1) << 0)
#define US_CSR_TXRDY (REG_U32(1) << 1)
#define US_CSR_OVRE (REG_U32(1) << 5)
#define US_CSR_FRAME (REG_U32(1) << 6)
#define US_CSR_PARE (REG_U32(1) << 7)
#define US_CSR_TXEMPTY (REG_U32(1) << 9)
// Of the DMA channels (board/regs/pdc.h): ENDRX/ENDTX, the counter has reached 0 since a
// counter of the direction was written; RXBUFF/TXBUFE, both counters of the direction are 0.
#define US_CSR_ENDRX (REG_U32(1) << 3)
#define US_CSR_ENDTX (REG_U32(1) << 4)
#define US_CSR_TXBUFE (REG_U32(1) << 11)
#define US_CSR_RXBUFF (REG_U32(1) << 12)

// Pins of USART0 and USART1 on port A, peripheral A function.
#define PA_RXD0 (REG_U32(1) << 0)
#define PA_TXD0 (REG_U32(1) << 1)
#define PA_RXD1 (REG_U32(1) << 5)
#define PA_TXD1 (REG_U32(1) << 6)
