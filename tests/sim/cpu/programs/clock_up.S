@ The master clock brought up to 47.9232 MHz (PLL / 2) with the values of the firmware's
@ start-up, with one flash wait state (CASE 0) or none (CASE 1), then an endless loop; or
@ (CASE 2) to the PLL's 95.8464 MHz with no wait state, where two port stores in a row pulse
@ the LCD's CS too briefly; or (CASE 3) as CASE 0, then USART0 sending 'U' at 9600 baud for
@ ever, a firmware that transmits.
#include "board/AT91SAM7X256.h"
#include "board/start_up.h"
#include "lcd/tftlcd_functions.h"

        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r0, =WDTC_WDMR
        ldr     r1, =START_WDTC_WDMR
        str     r1, [r0]
.if CASE == 0 || CASE == 3
        ldr     r0, =MC_FMR
        ldr     r1, =MC_FMR_FWS_1WS
        str     r1, [r0]
.endif
        ldr     r0, =PMC_BASE
        ldr     r1, =START_CKGR_MOR
        str     r1, [r0, #(CKGR_MOR - PMC_BASE)]
1:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MOSCS
        beq     1b
        ldr     r1, =START_CKGR_PLLR
        str     r1, [r0, #(CKGR_PLLR - PMC_BASE)]
2:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_LOCK
        beq     2b
.if CASE == 2
        mov     r1, #PMC_MCKR_CSS_PLL_CLK @ the PLL, undivided
.else
        mov     r1, #START_PMC_MCKR_PRESCALER
        str     r1, [r0, #(PMC_MCKR - PMC_BASE)]
3:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MCKRDY
        beq     3b
        mov     r1, #START_PMC_MCKR
.endif
        str     r1, [r0, #(PMC_MCKR - PMC_BASE)]
4:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MCKRDY
        beq     4b
.if CASE == 2
        ldr     r0, =PIOA_BASE          @ the LCD's RST, RS, CS, WR, RD (PA26-30)
        ldr     r1, =(1 << TFTLCD_RST) | (1 << TFTLCD_RS) | (1 << TFTLCD_CS) | (1 << TFTLCD_WR) | (1 << TFTLCD_RD)
        str     r1, [r0, #PIO_PER]
        str     r1, [r0, #PIO_OER]
        ldr     r1, =(1 << TFTLCD_RST) | (1 << TFTLCD_CS) | (1 << TFTLCD_RD)
        str     r1, [r0, #PIO_SODR]
        mov     r1, #(1 << TFTLCD_CS)
        str     r1, [r0, #PIO_CODR]     @ CS falls (WR rests low): the strobe starts
too_soon:
        str     r1, [r0, #PIO_SODR]     @ CS rises 4 cycles later: 41.7 ns
.endif
.if CASE == 3
        ldr     r1, =(1 << ID_US0)
        str     r1, [r0, #(PMC_PCER - PMC_BASE)]
        ldr     r0, =PIOA_BASE          @ TXD0 to the USART (peripheral A)
        ldr     r1, =PA_TXD0
        str     r1, [r0, #PIO_ASR]
        str     r1, [r0, #PIO_PDR]
        ldr     r0, =USART0_BASE
        ldr     r1, =312                @ CD: 47923200 / (16 x 312) = 9600 baud
        str     r1, [r0, #US_BRGR]
        ldr     r1, =US_MR_CHRL_8_BITS | US_MR_PAR_NONE
        str     r1, [r0, #US_MR]
        ldr     r1, =US_CR_RSTTX | US_CR_TXEN
        str     r1, [r0, #US_CR]
        mov     r1, #'U'
send:   ldr     r2, [r0, #US_CSR]
        tst     r2, #US_CSR_TXRDY
        beq     send
        str     r1, [r0, #US_THR]
        b       send
.endif
running:
        b       running
        .ltorg
