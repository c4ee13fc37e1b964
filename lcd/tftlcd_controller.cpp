// Controller set-up and GRAM access: port set-up, reset pulse and power-up register sequence,
// the whole-screen and fill-area paints, and single-pixel writes and reads through a
// one-pixel window.
#include "board/delay.h"
#include "lcd/lcd_bus_cycles.h"
#include "lcd/lcd_controller_registers.h"
#include "lcd/tftlcd_functions.h"

namespace {

constexpr int white = 0xFFFF;

// The fill area of tftlcd_fill: the top-left block that holds the splash line.
constexpr int fill_width = 211;
constexpr int fill_height = 156;

// One step of the power-up sequence: a register write and the wait the controller needs
// after it (its oscillator starts after 0x00; its power circuits settle after the first 0x13
// and after 0x11, 0x12 and 0x29).
// Four bytes a step in flash: every index and every wait fits a byte.
struct InitStep {
    uint8_t index;
    uint8_t wait_ms;
    uint16_t value;
};

constexpr InitStep init_sequence[] = {
    {0xE3, 0, 0x3008},  {0xE7, 0, 0x0012},   {0xEF, 0, 0x1231},  {0x00, 50, 0x0001},
    {0x01, 0, 0x0100},  {0x02, 0, 0x0700},   {0x03, 0, 0x0030},  {0x04, 0, 0x0000},
    {0x08, 0, 0x0202},  {0x09, 0, 0x0000},   {0x0A, 0, 0x0000},  {0x0C, 0, 0x0000},
    {0x0D, 0, 0x0000},  {0x0F, 0, 0x0000},   {0x10, 0, 0x0000},  {0x11, 0, 0x0007},
    {0x12, 0, 0x0000},  {0x13, 200, 0x0000}, {0x10, 0, 0x1690},  {0x11, 50, 0x0227},
    {0x12, 50, 0x001A}, {0x13, 0, 0x1800},   {0x29, 50, 0x002A}, {0x20, 0, 0x0000},
    {0x21, 0, 0x0000},  {0x30, 0, 0x0007},   {0x31, 0, 0x0605},  {0x32, 0, 0x0106},
    {0x35, 0, 0x0206},  {0x36, 0, 0x0808},   {0x37, 0, 0x0007},  {0x38, 0, 0x0201},
    {0x39, 0, 0x0007},  {0x3C, 0, 0x0602},   {0x3D, 0, 0x0808},  {0x50, 0, 0x0000},
    {0x51, 0, 0x00EF},  {0x52, 0, 0x0000},   {0x53, 0, 0x013F},  {0x60, 0, 0xA700},
    {0x61, 0, 0x0001},  {0x6A, 0, 0x0000},   {0x80, 0, 0x0000},  {0x81, 0, 0x0000},
    {0x82, 0, 0x0000},  {0x83, 0, 0x0000},   {0x84, 0, 0x0000},  {0x85, 0, 0x0000},
    {0x90, 0, 0x0010},  {0x92, 0, 0x0000},   {0x93, 0, 0x0003},  {0x95, 0, 0x0110},
    {0x97, 0, 0x0000},  {0x98, 0, 0x0000},   {0x07, 0, 0x0133},
};
static_assert(sizeof(init_sequence) / sizeof(init_sequence[0]) == 55);

constexpr uint32_t reset_pulse_ms = 50;

// Sets the window and the address counter and opens GRAM access at the counter.
[[gnu::always_inline]] inline void open_window(uint32_t first_column, uint32_t last_column,
                                               uint32_t counter_column, uint32_t first_row,
                                               uint32_t last_row, uint32_t counter_row) {
    lcd_set_window(first_column, last_column, counter_column, first_row, last_row, counter_row);
    lcd_bus_index_write(TFTLCD_REG_GRAM_DATA);
}

// Pixel coordinates off the screen land on its nearest edge pixel.
[[gnu::always_inline]] inline void clamp_to_screen(int& x, int& y) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > TFTLCD_WIDTH - 1) x = TFTLCD_WIDTH - 1;
    if (y > TFTLCD_HEIGHT - 1) y = TFTLCD_HEIGHT - 1;
}

// Streams one colour: after the first word the data lines already hold it, so each further
// data write presents the same word again.
void fill_window(int total, int color) {
    for (int counter = 0; counter < total; counter++)
        lcd_bus_data_write(color);
}

} // namespace

// The set-ups that run once per fill, glyph or pixel read are not worth their inlined size in
// flash; only the pixel write, which pays a window for every pixel, inlines it.
void lcd_open_window(uint32_t first_column, uint32_t last_column, uint32_t counter_column,
                     uint32_t first_row, uint32_t last_row, uint32_t counter_row) {
    open_window(first_column, last_column, counter_column, first_row, last_row, counter_row);
}

void tftlcd_init() {
    reg_write(PMC_PCER, (1u << ID_PIOA) | (1u << ID_PIOB));
    reg_write(PIOB_PER, TFTLCD_DATA_MASK);
    reg_write(PIOB_OER, TFTLCD_DATA_MASK);
    reg_write(PIOB_PUER, TFTLCD_DATA_MASK);
    reg_write(PIOA_PER, TFTLCD_CONTROL_MASK);
    reg_write(PIOA_OER, TFTLCD_CONTROL_MASK);
    reg_write(PIOA_PUDR, TFTLCD_CONTROL_MASK);
    // Idle levels: RST, CS and RD high; WR rests low so that a CS pulse is a write cycle.
    reg_write(PIOA_SODR, TFTLCD_RST_MASK | TFTLCD_CS_MASK | TFTLCD_RD_MASK);
    reg_write(PIOA_CODR, TFTLCD_WR_MASK);
    reg_write(PIOA_CODR, TFTLCD_RST_MASK);
    delay_ms(reset_pulse_ms);
    reg_write(PIOA_SODR, TFTLCD_RST_MASK);
    delay_ms(reset_pulse_ms);

    for (const InitStep& step : init_sequence) {
        lcd_bus_command(step.index, step.value);
        if (step.wait_ms != 0) delay_ms(step.wait_ms);
    }
    tftlcd_clear();
}

// The counter starts on the window's last row: the first screen row written is row 319, then
// the counter wraps to row 0. Every pixel is still written once.
void tftlcd_clear() {
    lcd_open_window(0, TFTLCD_WIDTH - 1, 0, 0, TFTLCD_HEIGHT - 1, TFTLCD_HEIGHT - 1);
    fill_window(TFTLCD_WIDTH * TFTLCD_HEIGHT, white);
}

void tftlcd_fill(int color) {
    lcd_open_window(0, fill_width - 1, 0, 0, fill_height - 1, 0);
    fill_window(fill_width * fill_height, color);
}

void init_lcd_for_picture() {
    lcd_open_window(0, TFTLCD_WIDTH - 1, 0, 0, TFTLCD_HEIGHT - 1, 0);
}

void tftlcd_write_pixel(int x, int y, int color) {
    clamp_to_screen(x, y);
    open_window(x, x, x, y, y, y);
    lcd_bus_data_write(color);
}

// The first read after selecting GRAM returns the controller's dummy word, not the pixel.
int tftlcd_read_pixel(int x, int y) {
    clamp_to_screen(x, y);
    lcd_open_window(x, x, x, y, y, y);
    lcd_bus_data_read();
    return static_cast<int>(lcd_bus_data_read());
}
