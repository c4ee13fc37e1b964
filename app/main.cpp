// The firmware's main program: brings up the serial port and the LCD, shows the splash line,
// then reads, decodes and draws the GPS status page pass after pass, for ever.
#include "app/build_options.h"
#include "app/page_colours.h"
#include "app/page_pass.h"
#include "app/sentence_batch.h"
#include "app/status_rows.h"
#include "board/delay.h"
#include "board/x-usart.h"
#include "lcd/tftlcd_functions.h"

#include <stdio.h>

int main() {
    USART(18432000, 9600, 9600);
    usart0_init();
    tftlcd_init();
    tftlcd_gotoxy(0, 1);
    tftlcd_putsf("In the name of GOD", RGB565_BLUE, RGB565_GREEN, 0);
    delay_ms(2000);
    tftlcd_fill(RGB565_WHITE);
#if GPS_PAGE_STATUS
    show_status_labels();
#endif

    for (;;) {
        usart0_init(); // resets the receiver: whatever it held from the last pass is dropped
        read_batch(stdin);
        show_batch();
    }
}
