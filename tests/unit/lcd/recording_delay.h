// The LCD driver's tests link this delay_ms in place of the board's busy-wait: it returns at
// once and tells an observer how long the driver asked to wait.
#pragma once

#include <functional>

namespace lcd_test {
// Called with the milliseconds of every delay_ms; empty = calls are ignored.
extern std::function<void(unsigned long ms)> on_delay_ms;
} // namespace lcd_test
