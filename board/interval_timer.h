// Time on the board from the periodic interval timer, polled: a count of tenths of a second
// since the first call, for what needs to know how long something took.
#pragma once

#include <stdint.h>

// Tenths of a second since the first call, which starts the timer (the master clock must be
// running at its final rate). Wraps after 13 years.
uint32_t pit_ticks();

// Whether the timer has counted a tenth since pit_ticks() last looked: a test a wait loop can
// poll along with its own condition without changing either.
bool pit_tick_pending();

constexpr uint32_t PIT_TICKS_PER_SECOND = 10;
