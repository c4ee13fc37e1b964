@ Peripheral accesses through the board's bus, and polls of status bits: PIOA's output latch
@ written and read back, then the main oscillator started and polled until stable; then either
@ a poll that nothing ends (USART0 RXRDY, receiver off) or an access the bus refuses.
#include "board/AT91SAM7X256.h"

        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r4, =0x00200000         @ RAM: results
        ldr     r0, =WDTC_WDMR          @ watchdog off, as the firmware does
        ldr     r1, =WDTC_WDMR_WDDIS
        str     r1, [r0]
        ldr     r0, =PIOA_BASE
        ldr     r1, =0x0000F00F
        str     r1, [r0, #PIO_PER]
        str     r1, [r0, #PIO_OER]
        str     r1, [r0, #PIO_SODR]
        mov     r1, #0x3
        str     r1, [r0, #PIO_CODR]
        ldr     r2, [r0, #PIO_ODSR]
        str     r2, [r4]

        ldr     r0, =PMC_BASE
        ldr     r1, =(8 << CKGR_MOR_OSCOUNT_SHIFT) | CKGR_MOR_MOSCEN @ 64 slow clocks
        str     r1, [r0, #(CKGR_MOR - PMC_BASE)]
        b       oscillator_wait
oscillator_wait:
        ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MOSCS
        beq     oscillator_wait
        str     r2, [r4, #4]
        b       stable
stable:
.if CASE == 0
        ldr     r0, =USART0_BASE
rx_wait:
        ldr     r2, [r0, #US_CSR]
        tst     r2, #US_CSR_RXRDY       @ never: the receiver is off
        beq     rx_wait
.elseif CASE == 1
        ldr     r0, =PIOA_BASE
        b       fault_here
fault_here:
        strb    r1, [r0, #PIO_SODR]     @ 8 bits wide
.elseif CASE == 2
        ldr     r0, =RSTC_BASE + 0x20   @ in the system controller page: no timer model there
        b       fault_here
fault_here:
        ldr     r1, [r0]
.endif
halt:   b       halt
        .ltorg
