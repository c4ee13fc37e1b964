// Drawing primitives and pictures: lines, rectangles and circles pixel by pixel, pictures at
// full size pixel by pixel, and pictures scaled down by an integer step through one window.
#include "lcd/lcd_bus_cycles.h"
#include "lcd/lcd_controller_registers.h"
#include "lcd/tftlcd_functions.h"

// Integer line with doubled deltas, so that the half-step of the decision term stays exact.
// A decision term of exactly 0 steps the minor coordinate.
void tftlcd_draw_line(int x0, int y0, int x1, int y1, int color) {
    int dy = y1 - y0;
    int dx = x1 - x0;
    int stepy = 1;
    int stepx = 1;
    if (dy < 0) {
        dy = -dy;
        stepy = -1;
    }
    if (dx < 0) {
        dx = -dx;
        stepx = -1;
    }
    dy *= 2;
    dx *= 2;
    tftlcd_write_pixel(x0, y0, color);
    if (dx > dy) {
        int fraction = dy - dx / 2;
        while (x0 != x1) {
            if (fraction >= 0) {
                y0 += stepy;
                fraction -= dx;
            }
            x0 += stepx;
            fraction += dy;
            tftlcd_write_pixel(x0, y0, color);
        }
    } else {
        int fraction = dx - dy / 2;
        while (y0 != y1) {
            if (fraction >= 0) {
                x0 += stepx;
                fraction -= dy;
            }
            y0 += stepy;
            fraction += dx;
            tftlcd_write_pixel(x0, y0, color);
        }
    }
}

// The first corner is the top-left one: only its low bounds and the second corner's high
// bounds are clamped.
void tftlcd_draw_rectangle(int x0, int y0, int x1, int y1, char fill, int color) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > TFTLCD_WIDTH - 1) x1 = TFTLCD_WIDTH - 1;
    if (y1 > TFTLCD_HEIGHT - 1) y1 = TFTLCD_HEIGHT - 1;
    if (fill != 0) {
        for (int counter_y = y0; counter_y <= y1; counter_y++)
            for (int counter_x = x0; counter_x <= x1; counter_x++)
                tftlcd_write_pixel(counter_x, counter_y, color);
    } else {
        tftlcd_draw_line(x0, y0, x1, y0, color);
        tftlcd_draw_line(x1, y0, x1, y1, color);
        tftlcd_draw_line(x1, y1, x0, y1, color);
        tftlcd_draw_line(x0, y1, x0, y0, color);
    }
}

// Midpoint circle: walks one octant from the top (0, radius) to the diagonal and mirrors each
// point into the other seven; filled, it draws the four spans those points bound.
void tftlcd_draw_circle(int x0, int y0, int radius, char fill, int color) {
    int x_offset = 0;
    int y_offset = radius;
    int errorr = 1 - radius;
    do {
        if (fill != 0) {
            tftlcd_draw_line(x0 - x_offset, y0 + y_offset, x0 + x_offset, y0 + y_offset, color);
            tftlcd_draw_line(x0 - x_offset, y0 - y_offset, x0 + x_offset, y0 - y_offset, color);
            tftlcd_draw_line(x0 - y_offset, y0 + x_offset, x0 + y_offset, y0 + x_offset, color);
            tftlcd_draw_line(x0 - y_offset, y0 - x_offset, x0 + y_offset, y0 - x_offset, color);
        } else {
            tftlcd_write_pixel(x0 + x_offset, y0 + y_offset, color);
            tftlcd_write_pixel(x0 + y_offset, y0 + x_offset, color);
            tftlcd_write_pixel(x0 - x_offset, y0 + y_offset, color);
            tftlcd_write_pixel(x0 - y_offset, y0 + x_offset, color);
            tftlcd_write_pixel(x0 + y_offset, y0 - x_offset, color);
            tftlcd_write_pixel(x0 + x_offset, y0 - y_offset, color);
            tftlcd_write_pixel(x0 - x_offset, y0 - y_offset, color);
            tftlcd_write_pixel(x0 - y_offset, y0 - x_offset, color);
        }
        if (errorr < 0) {
            errorr += 2 * x_offset + 3;
            x_offset += 1;
        } else {
            errorr += 2 * (x_offset - y_offset) + 5;
            x_offset += 1;
            y_offset -= 1;
        }
    } while (x_offset <= y_offset);
}

// Full size at (x0, y0). Columns or rows left of or above the screen are skipped together with
// their pixels, so what remains of the picture stays in place; past the right and bottom
// edges the pixel writes clamp onto the last column and row.
void tftlcd_write_pic(int x0, int y0, const unsigned short* pointer) {
    const int width = pointer[0];
    const int height = pointer[1];
    const unsigned short* const pixels = pointer + 2;
    const int x1 = x0 + width;
    const int y1 = y0 + height;
    const int first_x = x0 < 0 ? 0 : x0;
    const int first_y = y0 < 0 ? 0 : y0;
    for (int counter_y = first_y; counter_y < y1; counter_y++)
        for (int counter_x = first_x; counter_x < x1; counter_x++)
            tftlcd_write_pixel(counter_x, counter_y,
                               pixels[(counter_y - y0) * width + (counter_x - x0)]);
}

// Every N-th pixel of every N-th row, streamed through a window the size of the scaled
// picture, which is moved onto the screen but never cut. Each pixel goes out with its own
// index write of GRAM data, because a run of data writes may only repeat one word; the
// controller keeps its address counter across those index writes. A step below 1, or a
// scaled picture larger than the screen, has no place on it and draws nothing.
void tftlcd_fill_pic(int a, int b, int N, const unsigned short* pointer) {
    if (N < 1) return;
    const int X_S = pointer[0];
    const int Y_S = pointer[1];
    const unsigned short* const pixels = pointer + 2;
    const int H = X_S % N;
    const int V = Y_S % N;
    const int DX = (X_S - H) / N;
    const int DY = (Y_S - V) / N;
    if (DX == 0 || DY == 0 || DX > TFTLCD_WIDTH || DY > TFTLCD_HEIGHT) return;
    const int count = DX * DY;

    if (a < 0) a = 0;
    if (b < 0) b = 0;
    if (a + DX > TFTLCD_WIDTH) a = TFTLCD_WIDTH - DX;
    if (b + DY > TFTLCD_HEIGHT) b = TFTLCD_HEIGHT - DY;
    lcd_set_window(a, a + DX - 1, a, b, b + DY - 1, b);

    int source = 0; // index of the next sample in the pixel array
    int i = 0;
    for (int counter = 0; counter < count; counter++) {
        lcd_bus_command(TFTLCD_REG_GRAM_DATA, pixels[source]);
        if (i < DX - 1) {
            source += N;
            i += 1;
        } else {
            // From the last sample of a scaled row to the first pixel N source rows below the
            // row just sampled.
            source += N + (N - 1) * X_S + H;
            i = 0;
        }
    }
}
