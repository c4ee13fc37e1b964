@ The master clock brought up to 47.9232 MHz (PLL / 2) as the firmware's start-up does it,
@ with one flash wait state (CASE 0) or none (CASE 1), then an endless loop.
        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r0, =0xFFFFFD44         @ WDT_MR: watchdog off
        ldr     r1, =0x00008000
        str     r1, [r0]
.if CASE == 0
        ldr     r0, =0xFFFFFF60         @ MC_FMR: FWS 1
        ldr     r1, =0x00000100
        str     r1, [r0]
.endif
        ldr     r0, =0xFFFFFC00         @ PMC
        ldr     r1, =0x00000601         @ CKGR_MOR: MOSCEN, OSCOUNT 6
        str     r1, [r0, #0x20]
1:      ldr     r2, [r0, #0x68]         @ PMC_SR: MOSCS
        tst     r2, #0x1
        beq     1b
        ldr     r1, =0x00191C05         @ CKGR_PLLR: MUL 25, PLLCOUNT 28, DIV 5
        str     r1, [r0, #0x2C]
2:      ldr     r2, [r0, #0x68]         @ LOCK
        tst     r2, #0x4
        beq     2b
        mov     r1, #0x4                @ PMC_MCKR: PRES 2
        str     r1, [r0, #0x30]
3:      ldr     r2, [r0, #0x68]         @ MCKRDY
        tst     r2, #0x8
        beq     3b
        mov     r1, #0x7                @ PRES 2, the PLL
        str     r1, [r0, #0x30]
4:      ldr     r2, [r0, #0x68]
        tst     r2, #0x8
        beq     4b
running:
        b       running
        .ltorg
