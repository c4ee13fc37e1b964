// Peripheral identifiers: the bit of each peripheral in PMC_PCER, PMC_PCDR and PMC_PCSR.
#pragma once

#include "board/regs/reg_defs.h"

#define ID_PIOA REG_U32(2)
#define ID_PIOB REG_U32(3)
#define ID_US0 REG_U32(6)
#define ID_US1 REG_U32(7)
