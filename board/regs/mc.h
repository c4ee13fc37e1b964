// MC: memory controller at 0xFFFFFF00: the flash mode register the firmware sets, and the
// embedded flash controller's command and status registers that a programmer drives.
#pragma once

#include "board/regs/reg_defs.h"

#define FLASH_BASE REG_U32(0x00100000) // the flash window (seen at 0 too when it boots)
#define MC_BASE REG_U32(0xFFFFFF00)
#define MC_RCR (MC_BASE + 0x00)
#define MC_ASR (MC_BASE + 0x04)
#define MC_AASR (MC_BASE + 0x08)
#define MC_FMR (MC_BASE + 0x60) // flash mode: wait states, FMCN
#define MC_FCR (MC_BASE + 0x64)
#define MC_FSR (MC_BASE + 0x68)

// After reset the flash is ready, with no wait state. The status's lock, GPNVM and security
// bits are the non-volatile ones the flash holds.
#define MC_REGISTERS(X)                                                                            \
    X(MC_FMR, read_write, 0)                                                                       \
    X(MC_FCR, write_only, 0)                                                                       \
    X(MC_FSR, read_only, 0x00000001)

#define MC_FMR_FWS_SHIFT 8
#define MC_FMR_FWS_MASK (REG_U32(0x3) << 8)
#define MC_FMR_FWS_0WS (REG_U32(0) << 8)
#define MC_FMR_FWS_1WS (REG_U32(1) << 8)
#define MC_FMR_FMCN_SHIFT 16
#define MC_FMR_FMCN_MASK (REG_U32(0xFF) << 16)
#define MC_FMR_FRDY (REG_U32(1) << 0)  // interrupt on FRDY
#define MC_FMR_LOCKE (REG_U32(1) << 2) // interrupt on LOCKE
#define MC_FMR_PROGE (REG_U32(1) << 3) // interrupt on PROGE
#define MC_FMR_NEBP (REG_U32(1) << 7)  // no erase before programming
#define MC_FMR_BITS                                                                                \
    (MC_FMR_FRDY | MC_FMR_LOCKE | MC_FMR_PROGE | MC_FMR_NEBP | MC_FMR_FWS_MASK | MC_FMR_FMCN_MASK)

// A command takes effect only with the key in bits 31:24; PAGEN names the page (a page of the
// lock region for SLB/CLB, the bit number for SGPB/CGPB).
#define MC_FCR_FCMD_MASK REG_U32(0xF)
#define MC_FCR_FCMD_WP REG_U32(0x1)   // write page
#define MC_FCR_FCMD_SLB REG_U32(0x2)  // set lock bit
#define MC_FCR_FCMD_WPL REG_U32(0x3)  // write page and lock
#define MC_FCR_FCMD_CLB REG_U32(0x4)  // clear lock bit
#define MC_FCR_FCMD_EA REG_U32(0x8)   // erase all
#define MC_FCR_FCMD_SGPB REG_U32(0xB) // set general-purpose NVM bit
#define MC_FCR_FCMD_CGPB REG_U32(0xD) // clear general-purpose NVM bit
#define MC_FCR_FCMD_SSB REG_U32(0xF)  // set security bit
#define MC_FCR_PAGEN_SHIFT 8
#define MC_FCR_PAGEN_MASK (REG_U32(0x3FF) << 8)
#define MC_FCR_KEY (REG_U32(0x5A) << 24)
#define MC_FCR_KEY_MASK (REG_U32(0xFF) << 24)

#define MC_FSR_FRDY (REG_U32(1) << 0)
#define MC_FSR_LOCKE (REG_U32(1) << 2) // a write or erase met a locked region (cleared on read)
#define MC_FSR_PROGE (REG_U32(1) << 3) // a wrong key or command (cleared on read)
#define MC_FSR_SECURITY (REG_U32(1) << 4)
#define MC_FSR_GPNVM_SHIFT 8 // GPNVM0-2 in bits 10:8; GPNVM2 set: boot from flash
#define MC_FSR_GPNVM_MASK (REG_U32(0x7) << 8)
#define MC_FSR_LOCKS_SHIFT 16 // LOCKS0-15: a region of 64 pages locked
#define MC_FSR_LOCKS_MASK (REG_U32(0xFFFF) << 16)
