// Busy-wait delays: each unit counts from 0 up to crystal / divisor in a loop; no timer.
#include "board/delay.h"

unsigned long x = 0;
unsigned long y = 0;

namespace {

// Inlined into each delay so that `pass` is that delay's own local counter, held in a
// register, and the division is by a constant. The test follows the first unit: n = 0 still
// passes one unit. The asm takes the counter as an operand it may have changed, so the
// compiler can neither drop the loop nor replace it by its final value.
//
// On the board a pass is ADD, CMP and a taken branch, 10 master-clock cycles from flash with
// its wait state on every fetch. A unit must not end early: the LCD's power-up waits are what
// its power circuits need, and 13 cycles a pass make a unit exact at 47923200 Hz. From flash
// a pass only comes in steps of two cycles (each instruction is fetched with a wait state),
// so two no-ops bring it to 14: a millisecond of 3686 passes and the unit's own bookkeeping
// lasts 1.077 ms, a microsecond of 3 passes 1.04 us; the next shorter pass, 12 cycles, makes
// every unit 7.7 % short. The host build has no such timing and an x86 instruction set:
// there the asm stays empty.
#if defined(__arm__)
#define DELAY_PASS_PADDING "mov r0, r0\n\tmov r0, r0"
#else
#define DELAY_PASS_PADDING ""
#endif
[[gnu::always_inline]] inline void delay_units(unsigned long& pass, unsigned long n,
                                               unsigned long divisor) {
    do {
        pass = 0;
        x = crystal / divisor;
        if (pass < x) {
            do { // tested at the bottom: one branch per pass
                ++pass;
                asm volatile(DELAY_PASS_PADDING : "+r"(pass));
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
