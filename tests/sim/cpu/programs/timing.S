@ Instruction mixes whose ARM7TDMI cycle counts are worked out by hand in timing_test.cpp: each
@ routine runs from its entry to its _end label; all run once without and once with a flash
@ wait state.
#include "board/AT91SAM7X256.h"

        .text
        .arm
        .global _start
_start: ldr     pc, =main               @ from the flash's alias at 0 to the flash itself

main:   ldr     r4, =0x00200000         @ RAM
        ldr     sp, =0x00200400
        ldr     r0, =PIOA_BASE          @ PA0 an output
        mov     r1, #1
        str     r1, [r0, #PIO_PER]
        str     r1, [r0, #PIO_OER]
        bl      run_all
        ldr     r0, =MC_FMR
        ldr     r1, =MC_FMR_FWS_1WS
        str     r1, [r0]
        bl      run_all
done:   b       done

run_all:
        push    {lr}
        bl      alu_loop
        bl      memory
        bl      multiply
        bl      pc_writes
        bl      conditional
        bl      peripheral
        bl      flash_read
        pop     {pc}

alu_loop:
        mov     r0, #10
1:      add     r1, r1, r0
        subs    r0, r0, #1
        bne     1b                      @ taken 9 times, falls through once
        b       alu_loop_end
alu_loop_end:
        bx      lr

memory:
        ldr     r0, [r4]
        str     r0, [r4, #4]
        ldmia   r4, {r0-r3}
        stmia   r4, {r0-r3}
        ldr     r0, =0x12345678         @ from the literal pool in flash
        b       memory_end
memory_end:
        bx      lr

multiply:
        mov     r1, #7
        mov     r2, #3                  @ m = 1
        ldr     r3, =0x00012345         @ m = 3
        b       1f
1:      mul     r0, r1, r2              @ multipliers known at the block's entry
        mla     r0, r1, r2, r3
        umull   r0, r1, r2, r3
        mvn     r2, #0                  @ 0xFFFFFFFF: m = 1 signed, 4 unsigned
        smull   r0, r1, r3, r2          @ multipliers known at the block's end
        umull   r0, r1, r3, r2
        add     r0, r1, r2, lsl r3      @ shift by a register
        b       multiply_end
multiply_end:
        bx      lr

pc_writes:
        push    {r4, lr}
        bl      leaf
        adr     r0, 1f
        mov     pc, r0
1:      pop     {r4, lr}
        ldr     pc, =pc_writes_end
pc_writes_end:
        bx      lr
leaf:   bx      lr

conditional:
        ldr     r5, =PIOA_BASE
        cmp     r4, #0                  @ NE
        b       1f
1:      ldreq   r0, [r4]                @ fails, by the flags at the block's entry
        ldmeqia r4, {r0-r3}             @ fails
        ldrne   r0, [r4]
        cmp     r4, r4                  @ EQ
        streq   r1, [r5, #PIO_SODR]
        ldmneia r4, {r0-r3}             @ fails, by the flags seen at the port store
        cmp     r4, #0                  @ NE
        stmeqia r4, {r0-r1}             @ fails, by the flags at the block's end
        ldrne   r0, [r4]
        cmp     r4, #0                  @ NE
        ldreq   r0, [r4]                @ fails, by the compare worked out
        tst     r4, #1                  @ EQ
        ldmneia r4, {r0-r3}             @ fails
        b       conditional_end
conditional_end:
        bx      lr

peripheral:
        ldr     r5, =PIOA_BASE
        mov     r1, #0x1
        str     r1, [r5, #PIO_SODR]     @ PA0 rises
        mov     r0, r0
        mov     r0, r0
        mov     r0, r0
        str     r1, [r5, #PIO_CODR]     @ PA0 falls
        ldr     r0, [r5, #PIO_ODSR]
        str     r1, [r4]                @ RAM
        ldr     r0, [r4]
        b       peripheral_end
peripheral_end:
        bx      lr

flash_read:
        ldr     r5, =table              @ its address, from the literal pool
        ldrb    r0, [r5]                @ reads of the flash through a register
        ldmia   r5, {r0-r1}
        b       flash_read_end
flash_read_end:
        bx      lr

table:  .word   1, 2
        .ltorg
