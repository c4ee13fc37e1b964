// What every register header here is written in: plain macros, so that the C++ code and the
// start-up assembly (which runs the C preprocessor) read the same definitions. A number is a
// uint32_t in C++ and a bare number in assembly, which knows no suffixes.
//
// Each peripheral's header also lists its registers for the virtual board's models, one row
// X(name, access, reset value) per register, `name` being the register's constant above it.
#pragma once

#ifdef __ASSEMBLER__
#define REG_U32(n) n
#else
#include <stdint.h>
#define REG_U32(n) UINT32_C(n)
#endif
