// Register map of the AT91SAM7X256 peripherals this firmware uses: addresses under their
// data-sheet names, one header per peripheral in board/regs/ (see reg_defs.h for the form),
// read by the firmware, the start-up assembly and the virtual board's models alike. Bits as
// NAME_BIT, multi-bit fields as NAME_SHIFT / NAME_MASK.
#pragma once

#include "board/regs/aic.h"
#include "board/regs/dbgu.h"
#include "board/regs/ids.h"
#include "board/regs/mc.h"
#include "board/regs/pdc.h"
#include "board/regs/pio.h"
#include "board/regs/pit.h"
#include "board/regs/rom.h"
#include "board/regs/pmc.h"
#include "board/regs/rstc.h"
#include "board/regs/usart.h"
#include "board/regs/wdt.h"
