// A board image for the delay tests: the firmware's start-up (clocks, flash wait state, stacks)
// and its delays, called once for each length of the tables, which the tests time on the
// virtual board.
#include "board/delay.h"

namespace {

constexpr unsigned long lengths_ms[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};
constexpr unsigned long lengths_us[] = {1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000};

} // namespace

int main() {
    for (unsigned long b : lengths_ms)
        delay_ms(b);
    for (unsigned long a : lengths_us)
        delay_us(a);
    for (;;) {
    }
}
