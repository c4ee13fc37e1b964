// Driver of the 240 x 320 RGB565 TFT on a bit-banged 16-bit bus: register bus cycles,
// controller set-up and GRAM window, drawing primitives and pictures, and the text console.
#pragma once

#define PORTRAIT 1

// Pin map: control lines on port A, data word on port B bits 15..0.
#define TFTLCD_CONTROLPORT_A 1
#define TFTLCD_DATAPORT_B 1
#define TFTLCD_DATAPORT_OFFSET 0
#define TFTLCD_RST 26
#define TFTLCD_RS 27
#define TFTLCD_CS 28
#define TFTLCD_WR 29
#define TFTLCD_RD 30

// The pin map above is all the streamed glyph rows' assembly reads of this header.
#ifndef __ASSEMBLER__

// Register bus. Words are 0 to 0xFFFF. Every access starts with an index write. A data write
// only raises data lines, so it must follow an index write (lines all low) or a data write of
// the same word; a stream of different words sends each with tftlcd_write_command(0x22, w).
void tftlcd_write_index_register(int command);
void tftlcd_write_wdr(int data);
int tftlcd_read_rdr();
void tftlcd_write_command(int index, int argument);

// Controller set-up and GRAM window. Pixel coordinates are clamped onto the 240 x 320 screen.
void tftlcd_init();
void tftlcd_clear();
void tftlcd_fill(int color);
void init_lcd_for_picture();
void tftlcd_write_pixel(int x, int y, int color);
int tftlcd_read_pixel(int x, int y);

// Drawing primitives and pictures. A picture record is: width, height, then the pixels row by
// row. tftlcd_fill_pic draws every N-th pixel of every N-th row, moved onto the screen whole.
void tftlcd_draw_line(int x0, int y0, int x1, int y1, int color);
void tftlcd_draw_rectangle(int x0, int y0, int x1, int y1, char fill, int color);
void tftlcd_draw_circle(int x0, int y0, int radius, char fill, int color);
void tftlcd_write_pic(int x0, int y0, const unsigned short* pointer);
void tftlcd_fill_pic(int a, int b, int N, const unsigned short* pointer);

// Text console: cells of 8 x 16 pixels at the cursor (x_text, y_text); rows of 41 cells that
// wrap from row 15 to row 0. font8x16[g] is the glyph of code 0x20 + g, byte n its pixel row n,
// bit 7 the leftmost column; codes without a glyph draw the blank glyph 96.
extern int x_text;
extern int y_text;
extern "C" const unsigned char font8x16[97][16];
void tftlcd_gotoxy(int x, int y);
void tftlcd_putchar(char character, int forground_color, int background_color,
                    int transparent_mode);
void tftlcd_putsf(const char* string, int forground_color, int background_color,
                  int transparent_mode);
void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode);

#endif // __ASSEMBLER__
