@ One fault per build (CASE), at the label fault_here, which begins a block so that the PC the
@ report names is exact.
#include "board/AT91SAM7X256.h"

        .text
        .arm
        .global _start
        .global Stack_Mem
        .equ    Stack_Mem, 0x00200100
_start: ldr     pc, =main

main:   ldr     r4, =0x00200000
        b       fault_here
fault_here:
.if CASE == 0
        .word   0xE7F000F0              @ permanently undefined
.elseif CASE == 1
        swi     0
.elseif CASE == 2
        ldr     r0, =0x00400000         @ nothing there
        ldr     r1, [r0]
.elseif CASE == 3
        ldr     r0, =0x00300000
        str     r4, [r0]                @ the boot ROM (a store to flash goes to its latch)
.elseif CASE == 4
        ldr     pc, =0x00500000         @ between the ROM and the peripherals
.elseif CASE == 5
        msr     cpsr_c, #0x10           @ User mode; ends the block
overflow:
        ldr     sp, =Stack_Mem + 16
        push    {r0-r7}
.elseif CASE == 6
        .word   0xE16F0F11              @ clz r0, r1 (ARMv5)
.elseif CASE == 7
        .word   0xEE100F10              @ mrc p15, 0, r0, c0, c0, 0: the ID register of CP15
.elseif CASE == 8
        ldr     r0, =WDTC_WDMR          @ WDV 1, WDD 0xFFF, WDRSTEN
        ldr     r1, =(0xFFF << WDTC_WDMR_WDD_SHIFT) | WDTC_WDMR_WDRSTEN | 1
        str     r1, [r0]
spin:   b       spin
.elseif CASE == 9
        adr     r0, thumb + 1
        bx      r0
        .thumb
thumb:  nop
        .arm
.endif
halt:   b       halt
        .ltorg
