// PIT: periodic interval timer at 0xFFFFFD30, in the system controller. A 20-bit counter CPIV
// at master clock / 16 runs from 0 to PIV and back to 0; PICNT counts its wraps.
#pragma once

#include "board/regs/reg_defs.h"

#define PIT_BASE REG_U32(0xFFFFFD30)
#define PIT_MR (PIT_BASE + 0x00)   // mode: PIV, PITEN, PITIEN
#define PIT_SR (PIT_BASE + 0x04)   // status: PITS
#define PIT_PIVR (PIT_BASE + 0x08) // value; reading it clears PICNT and PITS
#define PIT_PIIR (PIT_BASE + 0x0C) // image: the same value, read without effect

// After reset PIV is all ones and the timer is off.
#define PIT_REGISTERS(X)                                                                           \
    X(PIT_MR, read_write, 0x000FFFFF)                                                              \
    X(PIT_SR, read_only, 0)                                                                        \
    X(PIT_PIVR, read_only, 0)                                                                      \
    X(PIT_PIIR, read_only, 0)

#define PIT_MR_PIV_MASK (REG_U32(0xFFFFF) << 0) // the period is PIV + 1 counter steps
#define PIT_MR_PITEN (REG_U32(1) << 24)
#define PIT_MR_PITIEN (REG_U32(1) << 25)
#define PIT_SR_PITS (REG_U32(1) << 0) // PICNT has counted since PIT_PIVR was last read
#define PIT_PIVR_CPIV_MASK (REG_U32(0xFFFFF) << 0)
#define PIT_PIVR_PICNT_SHIFT 20
#define PIT_PIVR_PICNT_MASK (REG_U32(0xFFF) << PIT_PIVR_PICNT_SHIFT)
// Master-clock cycles per counter step.
#define PIT_PRESCALER REG_U32(16)
