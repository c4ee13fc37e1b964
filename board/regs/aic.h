// AIC: advanced interrupt controller at 0xFFFFF000. The firmware enables no interrupt; the
// IRQ and FIQ vectors read their handlers from AIC_IVR and AIC_FVR.
#pragma once

#include "board/regs/reg_defs.h"

#define AIC_BASE REG_U32(0xFFFFF000)
#define AIC_SMR0 (AIC_BASE + 0x000) // source mode 0..31, 0x000-0x07C
#define AIC_SVR0 (AIC_BASE + 0x080) // source vector 0..31, 0x080-0x0FC
#define AIC_IVR (AIC_BASE + 0x100)  // IRQ vector: handler of the current IRQ
#define AIC_FVR (AIC_BASE + 0x104)  // FIQ vector
#define AIC_ISR (AIC_BASE + 0x108)
#define AIC_IPR (AIC_BASE + 0x10C)
#define AIC_IMR (AIC_BASE + 0x110)
#define AIC_CISR (AIC_BASE + 0x114)
// 0x118-0x11C reserved
#define AIC_IECR (AIC_BASE + 0x120)
#define AIC_IDCR (AIC_BASE + 0x124)
#define AIC_ICCR (AIC_BASE + 0x128)
#define AIC_ISCR (AIC_BASE + 0x12C)
#define AIC_EOICR (AIC_BASE + 0x130)
#define AIC_SPU (AIC_BASE + 0x134)
#define AIC_DCR (AIC_BASE + 0x138)
#define AIC_FFER (AIC_BASE + 0x140)
#define AIC_FFDR (AIC_BASE + 0x144)
#define AIC_FFSR (AIC_BASE + 0x148)

// The banks of 32 like registers, one per source: X(name, access, reset value, count), the
// bank's first register being name##0.
#define AIC_REGISTER_BANKS(X)                                                                      \
    X(AIC_SMR, read_write, 0, 32)                                                                  \
    X(AIC_SVR, read_write, 0, 32)

#define AIC_REGISTERS(X)                                                                           \
    X(AIC_IVR, read_only, 0)                                                                       \
    X(AIC_FVR, read_only, 0)                                                                       \
    X(AIC_ISR, read_only, 0)                                                                       \
    X(AIC_IPR, read_only, 0)                                                                       \
    X(AIC_IMR, read_only, 0)                                                                       \
    X(AIC_CISR, read_only, 0)                                                                      \
    X(AIC_IECR, write_only, 0)                                                                     \
    X(AIC_IDCR, write_only, 0)                                                                     \
    X(AIC_ICCR, write_only, 0)                                                                     \
    X(AIC_ISCR, write_only, 0)                                                                     \
    X(AIC_EOICR, write_only, 0)                                                                    \
    X(AIC_SPU, read_write, 0)                                                                      \
    X(AIC_DCR, read_write, 0)                                                                      \
    X(AIC_FFER, write_only, 0)                                                                     \
    X(AIC_FFDR, write_only, 0)                                                                     \
    X(AIC_FFSR, read_only, 0)
