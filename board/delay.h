// Busy-wait delays counted from the crystal frequency: no timer, no interrupt.
#pragma once

extern unsigned long crystal; // main oscillator frequency in Hz (18432000)
extern unsigned long x;       // per-unit count of the delay in progress
extern unsigned long y;       // units completed in the delay in progress; 0 between calls

void delay_us(unsigned long a);
void delay_ms(unsigned long b);
void delay_s(unsigned long c);
