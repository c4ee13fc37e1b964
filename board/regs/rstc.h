// RSTC: reset controller at 0xFFFFFD00. Its control and mode registers take a write only with
// the key in bits 31:24.
#pragma once

#include "board/regs/reg_defs.h"

#define RSTC_BASE REG_U32(0xFFFFFD00)
#define RSTC_CR (RSTC_BASE + 0x00)
#define RSTC_SR (RSTC_BASE + 0x04)
#define RSTC_MR (RSTC_BASE + 0x08)

// After a power-up reset the status shows the NRST pin high.
#define RSTC_REGISTERS(X)                                                                          \
    X(RSTC_CR, write_only, 0)                                                                      \
    X(RSTC_SR, read_only, 0x00010000)                                                              \
    X(RSTC_MR, read_write, 0)

#define RSTC_KEY (REG_U32(0xA5) << 24)
#define RSTC_KEY_MASK (REG_U32(0xFF) << 24)
#define RSTC_CR_PROCRST (REG_U32(1) << 0)
#define RSTC_CR_PERRST (REG_U32(1) << 2)
#define RSTC_CR_EXTRST (REG_U32(1) << 3)
#define RSTC_SR_NRSTL (REG_U32(1) << 16)
#define RSTC_MR_URSTEN (REG_U32(1) << 0)
#define RSTC_MR_URSTIEN (REG_U32(1) << 4)
#define RSTC_MR_ERSTL_SHIFT 8
#define RSTC_MR_ERSTL_MASK (REG_U32(0xF) << 8)
