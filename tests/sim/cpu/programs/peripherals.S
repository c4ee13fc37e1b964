@ Peripheral accesses through the board's bus, and polls of status bits: PIOA's output latch
@ written and read back, then the main oscillator started and polled until stable; then either
@ a poll that nothing ends (USART0 RXRDY, receiver off) or an access the bus refuses.
        .text
        .arm
        .global _start
_start: ldr     pc, =main

main:   ldr     r4, =0x00200000         @ RAM: results
        ldr     r0, =0xFFFFFD44         @ WDTC_WDMR: watchdog off, as the firmware does
        ldr     r1, =0x00008000
        str     r1, [r0]
        ldr     r0, =0xFFFFF400         @ PIOA
        ldr     r1, =0x0000F00F
        str     r1, [r0, #0x00]         @ PIO_PER
        str     r1, [r0, #0x10]         @ PIO_OER
        str     r1, [r0, #0x30]         @ PIO_SODR
        mov     r1, #0x3
        str     r1, [r0, #0x34]         @ PIO_CODR
        ldr     r2, [r0, #0x38]         @ PIO_ODSR
        str     r2, [r4]

        ldr     r0, =0xFFFFFC00         @ PMC
        ldr     r1, =0x00000801         @ CKGR_MOR: MOSCEN, OSCOUNT 8 (64 slow clocks)
        str     r1, [r0, #0x20]
        b       oscillator_wait
oscillator_wait:
        ldr     r2, [r0, #0x68]         @ PMC_SR
        tst     r2, #1                  @ MOSCS
        beq     oscillator_wait
        str     r2, [r4, #4]
        b       stable
stable:
.if CASE == 0
        ldr     r0, =0xFFFC0000         @ USART0
rx_wait:
        ldr     r2, [r0, #0x14]         @ US_CSR
        tst     r2, #1                  @ RXRDY: never, the receiver is off
        beq     rx_wait
.elseif CASE == 1
        ldr     r0, =0xFFFFF400
        b       fault_here
fault_here:
        strb    r1, [r0, #0x30]         @ PIO_SODR, 8 bits wide
.elseif CASE == 2
        ldr     r0, =0xFFFFFD20         @ in the system controller page: no timer model there
        b       fault_here
fault_here:
        ldr     r1, [r0]
.endif
halt:   b       halt
        .ltorg
