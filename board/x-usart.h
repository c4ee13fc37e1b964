// USART0 and USART1 by polling, and the console stream through which the C library's
// formatted input and output reach the selected port.
#pragma once

#include <stdint.h>

#define CR 0x0D // carriage return
#define echo 0  // received characters are not sent back

extern int mode;       // selected port: 0 = USART0, otherwise USART1
extern int BARD_RATE0; // clock divider CD of USART0
extern int BARD_RATE1; // clock divider CD of USART1

void USART(unsigned long crstal, unsigned long Baud0, unsigned long Baud1);
void usart0_init();
void usart1_init();
int sendchar(int ch);
int getkey();
// getkey() that gives up after `ticks` tenths of a second (board/interval_timer.h) and then
// returns -1; built only with GPS_STALE_SECONDS, which needs a read that can time out.
int getkey_within(uint32_t ticks);
// Reads one line (leading CR, LF and NUL skipped, ended by CR or LF) into str, at most
// capacity - 1 characters and a terminator; the rest of a longer line is dropped.
void getstr(char* str, unsigned capacity);
