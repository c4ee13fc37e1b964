// DBGU: debug unit at 0xFFFFF200, a two-pin UART (the USARTs' asynchronous subset, always 8
// data bits) with the chip's identification. Its pins are on port A, peripheral A function.
#pragma once

#include "board/regs/reg_defs.h"

#define DBGU_BASE REG_U32(0xFFFFF200)
#define DBGU_CR (DBGU_BASE + 0x00)   // control
#define DBGU_MR (DBGU_BASE + 0x04)   // mode: parity, channel mode
#define DBGU_IER (DBGU_BASE + 0x08)  // interrupt enable
#define DBGU_IDR (DBGU_BASE + 0x0C)  // interrupt disable
#define DBGU_IMR (DBGU_BASE + 0x10)  // interrupt mask
#define DBGU_SR (DBGU_BASE + 0x14)   // status
#define DBGU_RHR (DBGU_BASE + 0x18)  // receive holding
#define DBGU_THR (DBGU_BASE + 0x1C)  // transmit holding
#define DBGU_BRGR (DBGU_BASE + 0x20) // baud rate generator: CD in bits 15:0
// 0x24-0x3C reserved
#define DBGU_CIDR (DBGU_BASE + 0x40) // chip ID
#define DBGU_EXID (DBGU_BASE + 0x44) // chip ID extension
#define DBGU_FNR (DBGU_BASE + 0x48)  // force NTRST

// After reset the DMA channels' counters are 0 (RXBUFF, TXBUFE).
// The AT91SAM7X256's identification: version 0, ARM7TDMI, 256 KB of flash, 64 KB of SRAM,
// the AT91SAM7XC/X series, one flash plane; no extension.
#define DBGU_CIDR_AT91SAM7X256 REG_U32(0x275B0940)

#define DBGU_REGISTERS(X)                                                                          \
    X(DBGU_CR, write_only, 0)                                                                      \
    X(DBGU_MR, read_write, 0)                                                                      \
    X(DBGU_IER, write_only, 0)                                                                     \
    X(DBGU_IDR, write_only, 0)                                                                     \
    X(DBGU_IMR, read_only, 0)                                                                      \
    X(DBGU_SR, read_only, DBGU_SR_RXBUFF | DBGU_SR_TXBUFE)                                         \
    X(DBGU_RHR, read_only, 0)                                                                      \
    X(DBGU_THR, write_only, 0)                                                                     \
    X(DBGU_BRGR, read_write, 0)                                                                    \
    X(DBGU_CIDR, read_only, DBGU_CIDR_AT91SAM7X256)                                                \
    X(DBGU_EXID, read_only, 0)                                                                     \
    X(DBGU_FNR, read_write, 0)

// Control and status bits sit where the USARTs have theirs (board/regs/usart.h).
#define DBGU_CR_RSTRX (REG_U32(1) << 2)
#define DBGU_CR_RSTTX (REG_U32(1) << 3)
#define DBGU_CR_RXEN (REG_U32(1) << 4)
#define DBGU_CR_TXEN (REG_U32(1) << 6)
#define DBGU_MR_PAR_NONE (REG_U32(4) << 9)
#define DBGU_SR_RXRDY (REG_U32(1) << 0)
#define DBGU_SR_TXRDY (REG_U32(1) << 1)
#define DBGU_SR_TXEMPTY (REG_U32(1) << 9)
#define DBGU_SR_TXBUFE (REG_U32(1) << 11) // both transmit DMA counters 0
#define DBGU_SR_RXBUFF (REG_U32(1) << 12) // both receive DMA counters 0

#define PA_DRXD (REG_U32(1) << 27)
#define PA_DTXD (REG_U32(1) << 28)
