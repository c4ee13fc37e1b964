// MC: memory controller at 0xFFFFFF00, of which the firmware uses the flash mode register.
#pragma once

#include "board/regs/reg_defs.h"

#define MC_BASE REG_U32(0xFFFFFF00)
#define MC_RCR (MC_BASE + 0x00)
#define MC_ASR (MC_BASE + 0x04)
#define MC_AASR (MC_BASE + 0x08)
#define MC_FMR (MC_BASE + 0x60) // flash mode: wait states, FMCN
#define MC_FCR (MC_BASE + 0x64)
#define MC_FSR (MC_BASE + 0x68)

// After reset the flash is ready, with no wait state.
#define MC_REGISTERS(X)                                                                            \
    X(MC_FMR, read_write, 0)                                                                       \
    X(MC_FSR, read_only, 0x00000001)

#define MC_FMR_FWS_SHIFT 8
#define MC_FMR_FWS_MASK (REG_U32(0x3) << 8)
#define MC_FMR_FWS_0WS (REG_U32(0) << 8)
#define MC_FMR_FWS_1WS (REG_U32(1) << 8)
#define MC_FMR_FMCN_SHIFT 16
#define MC_FMR_FMCN_MASK (REG_U32(0xFF) << 16)
#define MC_FSR_FRDY (REG_U32(1) << 0)
