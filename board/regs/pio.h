// PIO: parallel I/O controllers A (0xFFFFF400) and B (0xFFFFF600). Register names are offsets
// from a controller's base; PIOA_x and PIOB_x are the addresses the firmware writes.
#pragma once

#include "board/regs/reg_defs.h"

#define PIOA_BASE REG_U32(0xFFFFF400)
#define PIOB_BASE REG_U32(0xFFFFF600)
#define PIO_PER REG_U32(0x00) // PIO enable: pin driven by the PIO controller
#define PIO_PDR REG_U32(0x04) // PIO disable: pin given to a peripheral
#define PIO_PSR REG_U32(0x08) // PIO status
// 0x0C reserved
#define PIO_OER REG_U32(0x10) // output enable
#define PIO_ODR REG_U32(0x14) // output disable
#define PIO_OSR REG_U32(0x18) // output status
// 0x1C reserved
#define PIO_IFER REG_U32(0x20) // glitch input filter enable
#define PIO_IFDR REG_U32(0x24)
#define PIO_IFSR REG_U32(0x28)
// 0x2C reserved
#define PIO_SODR REG_U32(0x30) // set output data
#define PIO_CODR REG_U32(0x34) // clear output data
#define PIO_ODSR REG_U32(0x38) // output data status (the latches)
#define PIO_PDSR REG_U32(0x3C) // pin data status (the levels on the pins)
#define PIO_IER REG_U32(0x40)
#define PIO_IDR REG_U32(0x44)
#define PIO_IMR REG_U32(0x48)
#define PIO_ISR REG_U32(0x4C)
#define PIO_MDER REG_U32(0x50) // multi-driver (open drain) enable
#define PIO_MDDR REG_U32(0x54)
#define PIO_MDSR REG_U32(0x58)
// 0x5C reserved
#define PIO_PUDR REG_U32(0x60) // pull-up disable
#define PIO_PUER REG_U32(0x64) // pull-up enable
#define PIO_PUSR REG_U32(0x68) // pull-up status (1 = pull-up off)
// 0x6C reserved
#define PIO_ASR REG_U32(0x70)  // peripheral A select
#define PIO_BSR REG_U32(0x74)  // peripheral B select
#define PIO_ABSR REG_U32(0x78) // peripheral A/B status (1 = B)
// 0x7C-0x9C reserved
#define PIO_OWER REG_U32(0xA0) // output write enable
#define PIO_OWDR REG_U32(0xA4)
#define PIO_OWSR REG_U32(0xA8)

// After reset every pin is under PIO control, an input, with its pull-up on, peripheral A.
#define PIO_REGISTERS(X)                                                                           \
    X(PIO_PER, write_only, 0)                                                                      \
    X(PIO_PDR, write_only, 0)                                                                      \
    X(PIO_PSR, read_only, 0xFFFFFFFF)                                                              \
    X(PIO_OER, write_only, 0)                                                                      \
    X(PIO_ODR, write_only, 0)                                                                      \
    X(PIO_OSR, read_only, 0)                                                                       \
    X(PIO_IFER, write_only, 0)                                                                     \
    X(PIO_IFDR, write_only, 0)                                                                     \
    X(PIO_IFSR, read_only, 0)                                                                      \
    X(PIO_SODR, write_only, 0)                                                                     \
    X(PIO_CODR, write_only, 0)                                                                     \
    X(PIO_ODSR, read_write, 0)                                                                     \
    X(PIO_PDSR, read_only, 0)                                                                      \
    X(PIO_IER, write_only, 0)                                                                      \
    X(PIO_IDR, write_only, 0)                                                                      \
    X(PIO_IMR, read_only, 0)                                                                       \
    X(PIO_ISR, read_only, 0)                                                                       \
    X(PIO_MDER, write_only, 0)                                                                     \
    X(PIO_MDDR, write_only, 0)                                                                     \
    X(PIO_MDSR, read_only, 0)                                                                      \
    X(PIO_PUDR, write_only, 0)                                                                     \
    X(PIO_PUER, write_only, 0)                                                                     \
    X(PIO_PUSR, read_only, 0)                                                                      \
    X(PIO_ASR, write_only, 0)                                                                      \
    X(PIO_BSR, write_only, 0)                                                                      \
    X(PIO_ABSR, read_only, 0)                                                                      \
    X(PIO_OWER, write_only, 0)                                                                     \
    X(PIO_OWDR, write_only, 0)                                                                     \
    X(PIO_OWSR, read_only, 0)

#define PIOA_PER (PIOA_BASE + PIO_PER)
#define PIOA_PDR (PIOA_BASE + PIO_PDR)
#define PIOA_OER (PIOA_BASE + PIO_OER)
#define PIOA_ODR (PIOA_BASE + PIO_ODR)
#define PIOA_SODR (PIOA_BASE + PIO_SODR)
#define PIOA_CODR (PIOA_BASE + PIO_CODR)
#define PIOA_ODSR (PIOA_BASE + PIO_ODSR)
#define PIOA_PDSR (PIOA_BASE + PIO_PDSR)
#define PIOA_PUDR (PIOA_BASE + PIO_PUDR)
#define PIOA_PUER (PIOA_BASE + PIO_PUER)
#define PIOA_ASR (PIOA_BASE + PIO_ASR)
#define PIOA_BSR (PIOA_BASE + PIO_BSR)

#define PIOB_PER (PIOB_BASE + PIO_PER)
#define PIOB_PDR (PIOB_BASE + PIO_PDR)
#define PIOB_OER (PIOB_BASE + PIO_OER)
#define PIOB_ODR (PIOB_BASE + PIO_ODR)
#define PIOB_SODR (PIOB_BASE + PIO_SODR)
#define PIOB_CODR (PIOB_BASE + PIO_CODR)
#define PIOB_ODSR (PIOB_BASE + PIO_ODSR)
#define PIOB_PDSR (PIOB_BASE + PIO_PDSR)
#define PIOB_PUDR (PIOB_BASE + PIO_PUDR)
#define PIOB_PUER (PIOB_BASE + PIO_PUER)
#define PIOB_OWER (PIOB_BASE + PIO_OWER)
