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

// Register bus
void tftlcd_write_index_register(int command);
void tftlcd_write_wdr(int data);
int tftlcd_read_rdr();
void tftlcd_write_command(int index, int argument);

// Controller set-up and GRAM window
void tftlcd_init();
void tftlcd_clear();
void tftlcd_fill(int color);
void init_lcd_for_picture();
void tftlcd_write_pixel(int x, int y, int color);
int tftlcd_read_pixel(int x, int y);

// Drawing primitives and pictures
void tftlcd_draw_line(int x0, int y0, int x1, int y1, int color);
void tftlcd_draw_rectangle(int x0, int y0, int x1, int y1, char fill, int color);
void tftlcd_draw_circle(int x0, int y0, int radius, char fill, int color);
void tftlcd_write_pic(int x0, int y0, const unsigned short* pointer);
void tftlcd_fill_pic(int a, int b, int N, const unsigned short* pointer);

// Text console
extern int x_text;
extern int y_text;
extern "C" const unsigned char font8x16[97][16];
void tftlcd_gotoxy(int x, int y);
void tftlcd_putchar(char character, int forground_color, int background_color,
                    int transparent_mode);
void tftlcd_putsf(const char* string, int forground_color, int background_color,
                  int transparent_mode);
void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode);
