// The receive ring of USART0. The channel writes the current buffer (PERIPH_RPR, PERIPH_RCR)
// and, when it is full, takes over the next one (PERIPH_RNPR, PERIPH_RNCR, which then read 0);
// the reader hands it the buffer just finished as the new next one. Positions count characters
// since the start, so the distance from the reader to the channel says what is waiting, and a
// distance over the ring's size says what was overwritten before it was read.
#include "board/usart0_ring.h"

uint32_t gps_rx_overflows = 0;

namespace {

static_assert((USART0_RING_HALF & (USART0_RING_HALF - 1)) == 0,
              "positions wrap at 2^32: the ring's size must divide it");

uint8_t ring[USART0_RING_SIZE];
bool running = false;
uint32_t buffers_armed = 0; // buffers handed to the channel since the start
uint32_t read_position = 0; // characters taken by the reader since the start

uint32_t reg(uint32_t offset) {
    return reg_read(USART0_BASE + offset);
}
void set(uint32_t offset, uint32_t value) {
    reg_write(USART0_BASE + offset, value);
}
uint32_t buffer_address(uint32_t buffer) {
    return static_cast<uint32_t>(
        reinterpret_cast<uintptr_t>(ring + (buffer % 2) * USART0_RING_HALF));
}

// Characters the channel has stored since the start. The counters are read next, current,
// next: a buffer change between the reads shows as two different next counters, and the
// reads are taken again (a change comes once a buffer, 133 ms apart).
uint32_t write_position() {
    for (;;) {
        const uint32_t next = reg(PERIPH_RNCR);
        const uint32_t current = reg(PERIPH_RCR);
        if (reg(PERIPH_RNCR) != next) continue;
        if (next != 0) return (buffers_armed - 2) * USART0_RING_HALF + USART0_RING_HALF - current;
        if (current != 0) {
            // The channel has taken over the next buffer: the one it finished is the new next.
            set(PERIPH_RNPR, buffer_address(buffers_armed));
            set(PERIPH_RNCR, USART0_RING_HALF);
            ++buffers_armed;
            return (buffers_armed - 2) * USART0_RING_HALF + USART0_RING_HALF - current;
        }
        // Both buffers full: the channel stopped and the receiver may have overrun since (how
        // many it lost it cannot tell: that counts as one). The channel goes on over the
        // oldest buffer; the character waiting in US_RHR goes there at once, and the reader
        // finds the oldest characters overwritten as they come, by the positions read again.
        if (reg(US_CSR) & US_CSR_OVRE) {
            set(US_CR, US_CR_RSTSTA);
            ++gps_rx_overflows;
        }
        set(PERIPH_RPR, buffer_address(buffers_armed));
        set(PERIPH_RCR, USART0_RING_HALF);
        set(PERIPH_RNPR, buffer_address(buffers_armed + 1));
        set(PERIPH_RNCR, USART0_RING_HALF);
        buffers_armed += 2;
    }
}

} // namespace

bool usart0_ring_running() {
    return running;
}

void usart0_ring_start() {
    set(PERIPH_PTCR, PERIPH_PTCR_RXTDIS);
    set(PERIPH_RPR, buffer_address(0));
    set(PERIPH_RCR, USART0_RING_HALF);
    set(PERIPH_RNPR, buffer_address(1));
    set(PERIPH_RNCR, USART0_RING_HALF);
    buffers_armed = 2;
    read_position = 0;
    running = true;
    set(PERIPH_PTCR, PERIPH_PTCR_RXTEN);
}

bool usart0_ring_ready() {
    const uint32_t written = write_position();
    if (written - read_position > USART0_RING_SIZE) {
        gps_rx_overflows += written - read_position - USART0_RING_SIZE;
        read_position = written - USART0_RING_SIZE;
    }
    return written != read_position;
}

int usart0_ring_take() {
    return ring[read_position++ % USART0_RING_SIZE];
}
