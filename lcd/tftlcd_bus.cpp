// The register bus operations of the LCD driver's interface: thin wrappers over the inline
// cycles, for callers outside the driver.
#include "lcd/lcd_bus_cycles.h"
#include "lcd/tftlcd_functions.h"

void tftlcd_write_index_register(int command) {
    lcd_bus_index_write(command);
}

void tftlcd_write_wdr(int data) {
    lcd_bus_data_write(data);
}

int tftlcd_read_rdr() {
    return static_cast<int>(lcd_bus_data_read());
}

void tftlcd_write_command(int index, int argument) {
    lcd_bus_command(index, argument);
}
