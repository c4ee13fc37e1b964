// delay_ms for the LCD driver's host tests: no waiting, the call is reported.
#include "recording_delay.h"

#include "board/delay.h"

namespace lcd_test {
std::function<void(unsigned long ms)> on_delay_ms;
} // namespace lcd_test

void delay_ms(unsigned long b) {
    if (lcd_test::on_delay_ms) lcd_test::on_delay_ms(b);
}
