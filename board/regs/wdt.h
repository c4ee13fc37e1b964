// WDT: watchdog timer at 0xFFFFFD40. The mode register takes one write after a reset.
#pragma once

#include "board/regs/reg_defs.h"

#define WDT_BASE REG_U32(0xFFFFFD40)
#define WDTC_WDCR (WDT_BASE + 0x00)
#define WDTC_WDMR (WDT_BASE + 0x04) // writable once after a reset
#define WDTC_WDSR (WDT_BASE + 0x08)

// After reset the watchdog runs: WDV and WDD 0xFFF, WDRSTEN, halted in debug and idle.
#define WDT_REGISTERS(X)                                                                           \
    X(WDTC_WDCR, write_only, 0)                                                                    \
    X(WDTC_WDMR, read_write, 0x3FFF2FFF)                                                           \
    X(WDTC_WDSR, read_only, 0)

#define WDTC_WDCR_WDRSTT (REG_U32(1) << 0)
#define WDTC_WDCR_KEY (REG_U32(0xA5) << 24)
#define WDTC_WDCR_KEY_MASK (REG_U32(0xFF) << 24)
#define WDTC_WDMR_WDV_MASK (REG_U32(0xFFF) << 0)
#define WDTC_WDMR_WDRSTEN (REG_U32(1) << 13)
#define WDTC_WDMR_WDDIS (REG_U32(1) << 15)
#define WDTC_WDMR_WDD_SHIFT 16
#define WDTC_WDMR_WDD_MASK (REG_U32(0xFFF) << 16)
#define WDTC_WDSR_WDUNF (REG_U32(1) << 0)
#define WDTC_WDSR_WDERR (REG_U32(1) << 1)
