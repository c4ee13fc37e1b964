/* The streamed cell on the board: the 128 pixels of an opaque glyph into the GRAM window that
   is already open, one write cycle each, as close to two port stores a pixel as the ARM7TDMI
   allows: CS falls (PIOA_CODR), CS rises (PIOA_SODR), and only where a pixel's colour differs
   from the one before it does a third store put the new word on the data lines (PIOB_ODSR,
   whose write mask the caller has opened). The port addresses and the CS mask stay in
   registers for the whole cell.

   It runs from RAM, where an instruction fetch pays no flash wait state, on a 1 KB page of its
   own (board/SAM7.ld) that holds no data written while a glyph is drawn.

   A row whose eight pixels all keep the colour of the pixel before them is eight bare strobe
   pairs. Any other row takes the flags of four pixels at a time from one MSR (N, Z, C and V:
   whether each pixel changes colour), and a changing pixel toggles the word between the two
   colours and stores it while CS is low; a pixel that keeps its colour pays the two skipped
   instructions. The controller's limits hold at 47923200 Hz: CS is low for at least one port
   store and high for at least one, each longer than 50 ns, and a cycle lasts at least two. */

        .syntax unified
        .arm

        .equ PIOA_BASE, 0xFFFFF400
        .equ PIO_SODR, 0x30             @ PIOA: set output data
        .equ PIO_CODR, 0x34             @ PIOA: clear output data
        .equ PIOB_ODSR, 0x238           @ PIOB (PIOA + 0x200): output data status, masked write
        .equ CS_MASK, 1 << 28           @ PA28

/* One pixel: CS low, the word toggled and stored when the flag `cond` says the colour
   changes, CS high; the controller latches the word as CS rises. */
        .macro pixel cond
        str     r12, [r3, #PIO_CODR]
        eor\cond r2, r2, r1
        str\cond r2, [r3, #PIOB_ODSR]
        str     r12, [r3, #PIO_SODR]
        .endm

        .macro strobe
        str     r12, [r3, #PIO_CODR]
        str     r12, [r3, #PIO_SODR]
        .endm

/* void lcd_stream_cell(const unsigned char* glyph, uint32_t colour_change, uint32_t colour)
   r0: the glyph's 16 rows, 16-byte aligned (the font's glyphs are); r1: foreground XOR
   background; r2: the colour the data lines hold, the background. */
        .section .ramfunc, "ax", %progbits
        .align  2
        .global lcd_stream_cell
        .type   lcd_stream_cell, %function
lcd_stream_cell:
        push    {r4, lr}
        ldr     r3, =PIOA_BASE
        mov     r12, #CS_MASK
        mov     lr, #0                  @ the pixel before the first: the background
.Lrow:   ldrb    r4, [r0], #1            @ bit 7 is the leftmost pixel
        orr     lr, r4, lr, lsl #8      @ bit 8: the last pixel of the row before
        eor     r4, lr, lr, lsr #1      @ bit k: pixel k differs from the one before it
        movs    r4, r4, lsl #24         @ leftmost pixel at bit 31; Z: the row keeps its colour
        beq     .Lplain
        msr     cpsr_f, r4
        pixel   mi
        pixel   eq
        pixel   cs
        pixel   vs
        mov     r4, r4, lsl #4
        msr     cpsr_f, r4
        pixel   mi
        pixel   eq
        pixel   cs
        pixel   vs
        b       .Lnext
.Lplain:
        .rept   8
        strobe
        .endr
.Lnext:  tst     r0, #15                 @ past the glyph's last row
        bne     .Lrow
        pop     {r4, lr}
        bx      lr
        .ltorg
        .size   lcd_stream_cell, . - lcd_stream_cell
