// Busy-wait delays: each unit counts from 0 up to crystal / divisor in an empty loop; no timer.
#include "board/delay.h"

unsigned long x = 0;
unsigned long y = 0;

namespace {

// Inlined into each delay so that `pass` is that delay's own local counter, held in a
// register, and the division is by a constant. The test follows the first unit: n = 0 still
// passes one unit. The empty asm takes the counter as an operand it may have changed, so the
// compiler can neither drop the loop nor replace it by its final value; it emits nothing.
[[gnu::always_inline]] inline void delay_units(unsigned long& pass, unsigned long n,
                                               unsigned long divisor) {
    do {
        pass = 0;
        x = crystal / divisor;
        if (pass < x) {
            do { // tested at the bottom: one branch per pass
                ++pass;
                asm volatile("" : "+r"(pass));
            } while (pass < x);
        }
        ++y;
    } while (y < n);
    y = 0;
}

} // namespace

// 18432000 / 5000000 = 3 passes per microsecond. (A divisor of 50000000 would give 0 passes:
// a delay that does not delay.)
void delay_us(unsigned long a) {
    unsigned long d;
    delay_units(d, a, 5000000);
}

void delay_ms(unsigned long b) {
    unsigned long e;
    delay_units(e, b, 5000);
}

void delay_s(unsigned long c) {
    unsigned long f;
    delay_units(f, c, 5);
}
