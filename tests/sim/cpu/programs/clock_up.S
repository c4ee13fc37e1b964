@ The master clock brought up to 47.9232 MHz (PLL / 2) as the firmware's start-up does it,
@ with one flash wait state (CASE 0) or none (CASE 1), then an endless loop; or (CASE 2) to
@ the PLL's 95.8464 MHz with no wait state, where two port stores in a row pulse the LCD's CS
@ too briefly; or (CASE 3) at 47.9232 MHz, USART0 sending 'U' at 9600 baud for ever, a firmware
@ that transmits.
        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r0, =0xFFFFFD44         @ WDTC_WDMR: watchdog off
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
.if CASE == 2
        mov     r1, #0x3                @ PMC_MCKR: the PLL, undivided
.else
        mov     r1, #0x4                @ PMC_MCKR: PRES 2
        str     r1, [r0, #0x30]
3:      ldr     r2, [r0, #0x68]         @ MCKRDY
        tst     r2, #0x8
        beq     3b
        mov     r1, #0x7                @ PRES 2, the PLL
.endif
        str     r1, [r0, #0x30]
4:      ldr     r2, [r0, #0x68]
        tst     r2, #0x8
        beq     4b
.if CASE == 2
        ldr     r0, =0xFFFFF400         @ PIOA: the LCD's RST, RS, CS, WR, RD (PA26-30)
        ldr     r1, =0x7C000000
        str     r1, [r0]                @ PIO_PER
        str     r1, [r0, #0x10]         @ PIO_OER
        ldr     r1, =0x54000000         @ RST, CS, RD high
        str     r1, [r0, #0x30]
        mov     r1, #0x10000000         @ CS
        str     r1, [r0, #0x34]         @ CS falls (WR rests low): the strobe starts
too_soon:
        str     r1, [r0, #0x30]         @ CS rises 4 cycles later: 41.7 ns
.endif
.if CASE == 3
        mov     r1, #0x40               @ PMC_PCER: USART0's clock
        str     r1, [r0, #0x10]
        ldr     r0, =0xFFFFF400         @ PIOA: PA1 to peripheral A, TXD0
        mov     r1, #0x2
        str     r1, [r0, #0x70]         @ PIO_ASR
        str     r1, [r0, #0x04]         @ PIO_PDR
        ldr     r0, =0xFFFC0000         @ USART0
        ldr     r1, =312                @ US_BRGR: CD 312, 9600 baud
        str     r1, [r0, #0x20]
        ldr     r1, =0x000008C0         @ US_MR: 8 bits, no parity
        str     r1, [r0, #0x04]
        mov     r1, #0x48               @ US_CR: RSTTX, TXEN
        str     r1, [r0]
        mov     r1, #0x55               @ 'U'
send:   ldr     r2, [r0, #0x14]         @ US_CSR: TXRDY
        tst     r2, #0x2
        beq     send
        str     r1, [r0, #0x1C]         @ US_THR
        b       send
.endif
running:
        b       running
        .ltorg
