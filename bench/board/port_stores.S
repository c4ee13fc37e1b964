@ The cheapest peripheral traffic: stores to PIOB's set and clear registers, as the LCD bus
@ makes them, 16 per pass, for the benchmark's cost of one peripheral write.
#include "board/AT91SAM7X256.h"

        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r0, =WDTC_WDMR          @ watchdog off
        ldr     r1, =WDTC_WDMR_WDDIS
        str     r1, [r0]
        ldr     r0, =PIOB_BASE
        ldr     r1, =0x0000FFFF         @ the LCD's data lines
        ldr     r2, =PASSES
        b       loop
loop:
        .rept   8
        str     r1, [r0, #PIO_SODR]
        str     r1, [r0, #PIO_CODR]
        .endr
        subs    r2, r2, #1
        bne     loop
        b       done
done:   b       done
        .ltorg
