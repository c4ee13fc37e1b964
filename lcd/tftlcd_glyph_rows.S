/* Streamed glyphs on the board: the opaque glyphs of a run of cells side by side, into the GRAM
   window that is already open over them, row by row (each pixel row of the run, glyph after
   glyph), one write cycle a pixel, as close to two port stores a pixel as the ARM7TDMI allows:
   CS falls (PIOA_CODR), CS rises (PIOA_SODR), and only where a pixel's colour differs from the
   one before it does a third store put the new word on the data lines (PIOB_ODSR, whose write
   mask the caller has opened). The port registers' base and the CS mask stay in registers.

   The pixels run from RAM, where an instruction fetch pays no flash wait state, on a 1 KB page
   that holds no data (board/SAM7.ld).

   Eight pixels of a glyph row that all keep the colour of the pixel before them are eight bare
   strobe pairs. Any others take the flags of four pixels at a time from one MSR (N, Z, C and V:
   whether each pixel changes colour), and a changing pixel toggles the word between the two
   colours and stores it while CS is low; a pixel that keeps its colour pays the two skipped
   instructions. The controller's limits hold at 47923200 Hz: CS is low for at least one port
   store and high for at least one, each longer than 50 ns, and a cycle lasts at least two. */

        .syntax unified
        .arm

#include "board/regs/pio.h"
#include "lcd/tftlcd_functions.h"

#if !TFTLCD_CONTROLPORT_A || !TFTLCD_DATAPORT_B || TFTLCD_DATAPORT_OFFSET != 0
#error "the glyph rows expect CS on port A and the data word on port B's bits 15..0"
#endif

/* The registers, as offsets below r5 = 0xFFFFFFFF (one MVN loads it). */
        .equ TOP, 0xFFFFFFFF
        .equ CS_MASK, 1 << TFTLCD_CS
        .equ GLYPH_ROWS, 16

/* One pixel: CS low, the word toggled and stored when the flag `cond` says the colour
   changes, CS high; the controller latches the word as CS rises. */
        .macro pixel cond
        str     r12, [r5, #PIOA_CODR - TOP]
        eor\cond r3, r3, r2
        str\cond r3, [r5, #PIOB_ODSR - TOP]
        str     r12, [r5, #PIOA_SODR - TOP]
        .endm

        .macro strobe
        str     r12, [r5, #PIOA_CODR - TOP]
        str     r12, [r5, #PIOA_SODR - TOP]
        .endm

/* void lcd_stream_glyph_rows(const unsigned char* const* glyphs,
                              const unsigned char* const* end, uint32_t colour_change,
                              uint32_t colour)
   r0 up to r1: the glyphs, left to right; r2: foreground XOR background; r3: the colour the data
   lines hold, the background. The rows are counted here, in flash: a call into RAM per pixel
   row of the run costs a few cycles against a row's hundreds. */
        .text
        .align  2
        .global lcd_stream_glyph_rows
        .type   lcd_stream_glyph_rows, %function
lcd_stream_glyph_rows:
        push    {r4-r8, lr}
        mvn     r5, #0
        mov     r12, #CS_MASK
        mov     r8, #0                  @ the pixel before the first: the background
        mov     r6, #0                  @ the glyph row
1:      mov     r7, r0
        bl      stream_pixel_row
        add     r6, r6, #1
        cmp     r6, #GLYPH_ROWS
        bne     1b
        pop     {r4-r8, lr}
        bx      lr
        .size   lcd_stream_glyph_rows, . - lcd_stream_glyph_rows

/* Glyph row r6 of the glyphs from r7 up to r1; r8 holds the last pixel sent at bit 0 (and
   keeps it for the next row). */
        .section .ramfunc, "ax", %progbits
        .align  2
        .type   stream_pixel_row, %function
stream_pixel_row:
        ldr     r4, [r7], #4
        ldrb    r4, [r4, r6]            @ bit 7 is the leftmost pixel
        orr     r8, r4, r8, lsl #8      @ bit 8: the pixel sent before this glyph row's
        eor     r4, r8, r8, lsr #1      @ bit k: pixel k differs from the one before it
        movs    r4, r4, lsl #24         @ leftmost pixel at bit 31; Z: all keep their colour
        beq     .Lplain
        msr     cpsr_f, r4
        pixel   mi
        pixel   eq
        pixel   cs
        pixel   vs
        mov     r4, r4, lsl #4          @ the next four pixels' changes to bits 31 to 28
        msr     cpsr_f, r4
        pixel   mi
        pixel   eq
        pixel   cs
        pixel   vs
        cmp     r7, r1
        bne     stream_pixel_row
        bx      lr
.Lplain:
        .rept   8
        strobe
        .endr
        cmp     r7, r1
        bne     stream_pixel_row
        bx      lr
        .size   stream_pixel_row, . - stream_pixel_row
