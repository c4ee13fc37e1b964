// The board's main oscillator: an 18.432 MHz crystal. The delays count from it.
#include "board/delay.h"

unsigned long crystal = 18432000;
