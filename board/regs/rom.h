// The boot ROM's region at 0x300000, seen at address 0 too when the chip boots from it. On the
// virtual board it holds a page of code of our own through which the processor waits for the
// boot monitor (a host model) and calls the code the monitor was told to run, and, on the page
// after it, the two words that code and the model speak through.
#pragma once

#include "board/regs/reg_defs.h"

#define ROM_BASE REG_U32(0x00300000)
#define ROM_CODE_SIZE REG_U32(0x400)
#define ROM_CALL (ROM_BASE + 0x400) // read: the routine to call (bit 0 set: Thumb), 0 for none
#define ROM_BACK (ROM_BASE + 0x404) // write: the routine called has returned

#define ROM_REGISTERS(X)                                                                           \
    X(ROM_CALL, read_only, 0)                                                                      \
    X(ROM_BACK, write_only, 0)
