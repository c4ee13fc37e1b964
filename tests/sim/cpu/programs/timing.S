@ Instruction mixes whose ARM7TDMI cycle counts are worked out by hand in timing_test.cpp: each
@ routine runs from its entry to its _end label; all run once without and once with a flash
@ wait state.
        .text
        .arm
        .global _start
_start: ldr     pc, =main               @ from the flash's alias at 0 to the flash itself

main:   ldr     r4, =0x00200000         @ RAM
        ldr     sp, =0x00200400
        bl      run_all
        ldr     r0, =0xFFFFFF60         @ MC_FMR: FWS 1
        ldr     r1, =0x00000100
        str     r1, [r0]
        bl      run_all
done:   b       done

run_all:
        push    {lr}
        bl      alu_loop
        bl      memory
        bl      multiply
        bl      pc_writes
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
        mul     r0, r1, r2
        mla     r0, r1, r2, r3
        umull   r0, r1, r2, r3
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
        .ltorg
