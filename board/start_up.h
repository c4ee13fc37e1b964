// The values the reset sequence (SAM7.S) writes to bring the board up, in order: the user
// reset, one flash wait state, the watchdog off, the main oscillator, the PLL and the master
// clock at PLL / 2 = 47923200 Hz. Plain macros, read by the start-up assembly and by the host
// build's board, which starts the models as the start-up leaves them.
#pragma once

#include "board/regs/mc.h"
#include "board/regs/pmc.h"
#include "board/regs/rstc.h"
#include "board/regs/wdt.h"

// User reset on NRST, external reset pulse 2^(4+1) slow-clock cycles.
#define START_RSTC_MR (RSTC_KEY | (REG_U32(4) << RSTC_MR_ERSTL_SHIFT) | RSTC_MR_URSTEN)
// One flash wait state before the clock goes up: at 48 MHz a flash read takes two cycles.
// FMCN 50 cycles per microsecond for flash writing, which never happens.
#define START_MC_FMR ((REG_U32(50) << MC_FMR_FMCN_SHIFT) | MC_FMR_FWS_1WS)
// The watchdog off; its mode register takes only one write after a reset.
#define START_WDTC_WDMR WDTC_WDMR_WDDIS
// The main oscillator on the 18.432 MHz crystal, start-up time 6 x 8 slow-clock cycles; then
// a wait for PMC_SR_MOSCS.
#define START_CKGR_MOR ((REG_U32(6) << CKGR_MOR_OSCOUNT_SHIFT) | CKGR_MOR_MOSCEN)
// The PLL: 18432000 / 5 x 26 = 95846400 Hz, lock after 28 slow-clock cycles; then a wait for
// PMC_SR_LOCK.
#define START_CKGR_PLLR                                                                            \
    (((REG_U32(26) - 1) << CKGR_PLLR_MUL_SHIFT) | (REG_U32(28) << CKGR_PLLR_PLLCOUNT_SHIFT) |      \
     (REG_U32(5) << CKGR_PLLR_DIV_SHIFT))
// The master clock = PLL / 2: the prescaler first, on the slow clock, then the source, each
// change confirmed by PMC_SR_MCKRDY.
#define START_PMC_MCKR_PRESCALER PMC_MCKR_PRES_CLK_2
#define START_PMC_MCKR (PMC_MCKR_PRES_CLK_2 | PMC_MCKR_CSS_PLL_CLK)
