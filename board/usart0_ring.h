// USART0's receiver with its DMA channel filling a ring in RAM: started once, it keeps every
// character while the processor is busy elsewhere; the reader takes them in order.
#pragma once

#include "board/AT91SAM7X256.h"
#include "board/reg.h"

#include <stdint.h>

// Two buffers of this many characters, handed to the DMA channel in turn. A pass of the main
// loop takes about 21 ms, in which 20 characters arrive at 9600 baud; the reader re-arms the
// channel each time it looks, so one buffer must outlast the longest stretch without a look.
// 128 characters are 133 ms of line: six pages' drawing time.
constexpr uint32_t USART0_RING_HALF = 128;
constexpr uint32_t USART0_RING_SIZE = 2 * USART0_RING_HALF;

// Characters the ring dropped because the reader was more than a whole ring behind (the
// oldest ones), plus one for each time the channel found both buffers full and stopped, so
// that the receiver overran (how many were lost then is not known). For a debugger.
extern "C" uint32_t gps_rx_overflows;

// Whether the ring runs (usart0_ring_start has been called).
bool usart0_ring_running();
// Points the receive channel at the ring's two buffers and enables it. USART0 must be set up.
void usart0_ring_start();
// Whether a character waits in the ring; re-arms the channel's next buffer when it has taken
// over the one before.
bool usart0_ring_ready();
// The oldest character in the ring; usart0_ring_ready() must have said there is one.
int usart0_ring_take();
// A value to wait on: the receive counter changes with every character the channel stores.
// Inline, so that a wait on it is one tight loop.
inline uint32_t usart0_ring_counter() {
    return reg_read(USART0_BASE + PERIPH_RCR);
}
