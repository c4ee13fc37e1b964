// PMC and CKGR: power management controller and clock generator at 0xFFFFFC00.
#pragma once

#include "board/regs/reg_defs.h"

#define PMC_BASE REG_U32(0xFFFFFC00)
#define PMC_SCER (PMC_BASE + 0x00) // system clock enable
#define PMC_SCDR (PMC_BASE + 0x04)
#define PMC_SCSR (PMC_BASE + 0x08)
// 0x0C reserved
#define PMC_PCER (PMC_BASE + 0x10) // peripheral clock enable (1 bits only act)
#define PMC_PCDR (PMC_BASE + 0x14) // peripheral clock disable
#define PMC_PCSR (PMC_BASE + 0x18) // peripheral clock status
// 0x1C reserved
#define CKGR_MOR (PMC_BASE + 0x20)  // main oscillator
#define CKGR_MCFR (PMC_BASE + 0x24) // main clock frequency
// 0x28 reserved
#define CKGR_PLLR (PMC_BASE + 0x2C) // PLL
#define PMC_MCKR (PMC_BASE + 0x30)  // master clock
// 0x34-0x3C reserved
#define PMC_PCK0 (PMC_BASE + 0x40) // programmable clocks 0..3, 0x40-0x4C
#define PMC_IER (PMC_BASE + 0x60)
#define PMC_IDR (PMC_BASE + 0x64)
#define PMC_SR (PMC_BASE + 0x68)
#define PMC_IMR (PMC_BASE + 0x6C)

// After reset the processor clock runs, oscillator and PLL are off (PLLCOUNT 0x3F), and the
// master clock comes from the slow clock, undivided and ready.
#define PMC_REGISTERS(X)                                                                           \
    X(PMC_SCER, write_only, 0)                                                                     \
    X(PMC_SCDR, write_only, 0)                                                                     \
    X(PMC_SCSR, read_only, 0x00000001)                                                             \
    X(PMC_PCER, write_only, 0)                                                                     \
    X(PMC_PCDR, write_only, 0)                                                                     \
    X(PMC_PCSR, read_only, 0)                                                                      \
    X(CKGR_MOR, read_write, 0)                                                                     \
    X(CKGR_MCFR, read_only, 0)                                                                     \
    X(CKGR_PLLR, read_write, 0x00003F00)                                                           \
    X(PMC_MCKR, read_write, 0)                                                                     \
    X(PMC_IER, write_only, 0)                                                                      \
    X(PMC_IDR, write_only, 0)                                                                      \
    X(PMC_SR, read_only, 0x00000008)                                                               \
    X(PMC_IMR, read_only, 0)

#define CKGR_MOR_MOSCEN (REG_U32(1) << 0)
#define CKGR_MOR_OSCBYPASS (REG_U32(1) << 1)
#define CKGR_MOR_OSCOUNT_SHIFT 8
#define CKGR_MOR_OSCOUNT_MASK (REG_U32(0xFF) << 8)

#define CKGR_MCFR_MAINRDY (REG_U32(1) << 16)

#define CKGR_PLLR_DIV_SHIFT 0
#define CKGR_PLLR_DIV_MASK (REG_U32(0xFF) << 0)
#define CKGR_PLLR_PLLCOUNT_SHIFT 8
#define CKGR_PLLR_PLLCOUNT_MASK (REG_U32(0x3F) << 8)
#define CKGR_PLLR_OUT_SHIFT 14
#define CKGR_PLLR_OUT_MASK (REG_U32(0x3) << 14)
#define CKGR_PLLR_MUL_SHIFT 16
#define CKGR_PLLR_MUL_MASK (REG_U32(0x7FF) << 16)
#define CKGR_PLLR_USBDIV_SHIFT 28
#define CKGR_PLLR_USBDIV_MASK (REG_U32(0x3) << 28)

#define PMC_MCKR_CSS_SHIFT 0 // 0 slow, 1 main, 3 PLL
#define PMC_MCKR_CSS_MASK (REG_U32(0x3) << 0)
#define PMC_MCKR_PRES_SHIFT 2 // divide by 2^PRES
#define PMC_MCKR_PRES_MASK (REG_U32(0x7) << 2)
#define PMC_MCKR_CSS_SLOW_CLK (REG_U32(0) << 0)
#define PMC_MCKR_CSS_MAIN_CLK (REG_U32(1) << 0)
#define PMC_MCKR_CSS_PLL_CLK (REG_U32(3) << 0)
#define PMC_MCKR_PRES_CLK (REG_U32(0) << 2)
#define PMC_MCKR_PRES_CLK_2 (REG_U32(1) << 2)

#define PMC_SR_MOSCS (REG_U32(1) << 0)
#define PMC_SR_LOCK (REG_U32(1) << 2)
#define PMC_SR_MCKRDY (REG_U32(1) << 3)
