/* Start-up of the AT91SAM7X256: exception vectors, handlers, the reset sequence that brings the
   clocks to 47923200 Hz and gives every processor mode its stack, and the C run-time entry that
   fills RAM, readies the C library and calls main. */

        .syntax unified
        .arm

/* Stack sizes per mode, carved downwards from Stack_Top in this order. Undefined, Abort and
   FIQ get none: their handlers are branches to themselves and use no stack. */
        .equ UND_Stack_Size, 0
        .equ ABT_Stack_Size, 0
        .equ FIQ_Stack_Size, 0
        .equ IRQ_Stack_Size, 0x80
        .equ SVC_Stack_Size, 8
        .equ USR_Stack_Size, 0x400
        .equ Stack_Size, UND_Stack_Size + ABT_Stack_Size + FIQ_Stack_Size + IRQ_Stack_Size + SVC_Stack_Size + USR_Stack_Size

/* CPSR control bytes: mode bits, with I and F set (interrupts masked) except for User. */
        .equ Mode_USR, 0x10
        .equ Mode_FIQ, 0x11
        .equ Mode_IRQ, 0x12
        .equ Mode_SVC, 0x13
        .equ Mode_ABT, 0x17
        .equ Mode_UND, 0x1B
        .equ I_Bit, 0x80
        .equ F_Bit, 0x40

/* The registers of the reset sequence and the values it writes (start_up.h, which says why
   each): the firmware's own headers, plain macros, so that they add no symbols to the image. */
#include "board/start_up.h"

        .section STACK, "aw", %nobits
        .balign 8
        .global Stack_Mem, Stack_Top
Stack_Mem:
        .space Stack_Size
Stack_Top:

/* No heap: the C library finds an empty range here, and nothing allocates. (picolibc's sbrk
   needs __heap_start and __heap_end, which the linker script does not define: anything that
   pulls in malloc fails to link.) */
        .section HEAP, "aw", %nobits
        .global Heap_Mem
Heap_Mem:

        .section RESET, "ax"
        .global Vectors
/* Booting from flash, the chip shows the flash at address 0, where the core takes exceptions;
   each vector loads the PC from the address word 0x20 bytes further on. */
Vectors:
        ldr     pc, Reset_Addr
        ldr     pc, Undef_Addr
        ldr     pc, SWI_Addr
        ldr     pc, PAbt_Addr
        ldr     pc, DAbt_Addr
        mov     r0, r0                  /* reserved vector */
        ldr     pc, [pc, #-0xF20]       /* AIC_IVR: the AIC supplies the IRQ handler */
        ldr     pc, [pc, #-0xF20]       /* AIC_FVR: and the FIQ handler */

Reset_Addr:     .word   Reset_Handler
Undef_Addr:     .word   Undef_Handler
SWI_Addr:       .word   SWI_Handler
PAbt_Addr:      .word   PAbt_Handler
DAbt_Addr:      .word   DAbt_Handler
                .word   0
IRQ_Addr:       .word   IRQ_Handler
FIQ_Addr:       .word   FIQ_Handler

/* Nothing recovers from an exception: each ends here until the next reset. */
        .global Undef_Handler, SWI_Handler, PAbt_Handler, DAbt_Handler, IRQ_Handler, FIQ_Handler
Undef_Handler:  b       Undef_Handler
SWI_Handler:    b       SWI_Handler
PAbt_Handler:   b       PAbt_Handler
DAbt_Handler:   b       DAbt_Handler
IRQ_Handler:    b       IRQ_Handler
FIQ_Handler:    b       FIQ_Handler

/* Entered in Supervisor mode with IRQ and FIQ masked, on the 32 kHz slow clock. */
        .global Reset_Handler
        .type   Reset_Handler, %function
Reset_Handler:
        /* User reset on NRST. */
        ldr     r0, =RSTC_MR
        ldr     r1, =START_RSTC_MR
        str     r1, [r0]

        /* One flash wait state before the clock goes up. */
        ldr     r0, =MC_FMR
        ldr     r1, =START_MC_FMR
        str     r1, [r0]

        /* Watchdog off. */
        ldr     r0, =WDTC_WDMR
        mov     r1, #START_WDTC_WDMR
        str     r1, [r0]

        ldr     r0, =PMC_BASE

        /* Main oscillator on the 18.432 MHz crystal. */
        ldr     r1, =START_CKGR_MOR
        str     r1, [r0, #(CKGR_MOR - PMC_BASE)]
1:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MOSCS
        beq     1b

        /* PLL: 18432000 / 5 x 26 = 95846400 Hz. */
        ldr     r1, =START_CKGR_PLLR
        str     r1, [r0, #(CKGR_PLLR - PMC_BASE)]
2:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_LOCK
        beq     2b

        /* Master clock = PLL / 2 = 47923200 Hz: the prescaler first, on the slow clock, then
           the source, each change confirmed by MCKRDY. */
        mov     r1, #START_PMC_MCKR_PRESCALER
        str     r1, [r0, #(PMC_MCKR - PMC_BASE)]
3:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MCKRDY
        beq     3b
        mov     r1, #START_PMC_MCKR
        str     r1, [r0, #(PMC_MCKR - PMC_BASE)]
4:      ldr     r2, [r0, #(PMC_SR - PMC_BASE)]
        tst     r2, #PMC_SR_MCKRDY
        beq     4b

        /* Each mode's stack pointer, from Stack_Top downwards; User mode last and for good. */
        .macro  mode_stack control, size
        msr     cpsr_c, #\control
        mov     sp, r0
        sub     r0, r0, #\size
        .endm
        ldr     r0, =Stack_Top
        mode_stack Mode_UND | I_Bit | F_Bit, UND_Stack_Size
        mode_stack Mode_ABT | I_Bit | F_Bit, ABT_Stack_Size
        mode_stack Mode_FIQ | I_Bit | F_Bit, FIQ_Stack_Size
        mode_stack Mode_IRQ | I_Bit | F_Bit, IRQ_Stack_Size
        mode_stack Mode_SVC | I_Bit | F_Bit, SVC_Stack_Size
        msr     cpsr_c, #Mode_USR
        mov     sp, r0

        b       _start
        .size   Reset_Handler, . - Reset_Handler
        .ltorg

        .text
/* The C run-time entry, in User mode: initial values of the data copied from flash (the
   thread-local template .tdata with them) and the RAM code, the rest of RAM cleared (.tbss,
   .bss, heap and the stack region, which holds nothing yet: nothing here pushes before the
   clear is done), then the library's thread pointer, the stack, static constructors and main. */
        .global _start
        .type   _start, %function
_start:
        ldr     r1, =__data_load
        ldr     r2, =__data_start
        ldr     r3, =__data_end
        bl      copy_words
        ldr     r1, =__ramfunc_load
        ldr     r2, =__ramfunc_start
        ldr     r3, =__ramfunc_end
        bl      copy_words

        ldr     r2, =__bss_start
        ldr     r3, =__bss_end
        mov     r0, #0
2:      cmp     r2, r3
        strlo   r0, [r2], #4
        blo     2b

        /* picolibc keeps errno and other per-thread state in TLS: without a thread pointer,
           strtod and friends would write through a null pointer. */
        ldr     r0, =__tls_base
        bl      _set_tls

        bl      __user_initial_stackheap
        mov     sp, r1

        /* Static constructors: the pre-init and init arrays, which the linker script lays
           end to end (our own walk: picolibc's __libc_init_array costs three times the
           flash for the same). */
        ldr     r4, =__preinit_array_start
        ldr     r5, =__init_array_end
3:      cmp     r4, r5
        bhs     4f
        ldr     r3, [r4], #4
        mov     lr, pc
        bx      r3
        b       3b

4:      bl      main
        bl      exit
        .size   _start, . - _start

/* Copies the words from r1 to r2 up to r3 (r2 and r3 word-aligned); no stack. */
        .type   copy_words, %function
copy_words:
        cmp     r2, r3
        ldrlo   r0, [r1], #4
        strlo   r0, [r2], #4
        blo     copy_words
        bx      lr
        .size   copy_words, . - copy_words

/* The stack and heap for the C run time: r0 heap base, r1 stack base (top of the User stack),
   r2 heap limit (= base: no heap), r3 stack limit. */
        .global __user_initial_stackheap
        .type   __user_initial_stackheap, %function
__user_initial_stackheap:
        ldr     r0, =Heap_Mem
        ldr     r1, =Stack_Mem + USR_Stack_Size
        ldr     r2, =Heap_Mem
        ldr     r3, =Stack_Mem
        bx      lr
        .size   __user_initial_stackheap, . - __user_initial_stackheap
        .ltorg
