// USART0 and USART1 of the AT91SAM7X256 by polling: baud divisors, port set-up, single
// characters and line input on the port that `mode` selects. Built GPS_RECEIVE_DMA, USART0's
// characters come from the ring its DMA channel fills (board/usart0_ring.h) instead.
#include "board/x-usart.h"

#include "board/AT91SAM7X256.h"
#include "board/interval_timer.h"
#include "board/reg.h"
#include "board/usart0_ring.h"

#include <stdint.h>

int mode = 0;
int BARD_RATE0 = 0;
int BARD_RATE1 = 0;

namespace {

constexpr int LF = 0x0A;

uint32_t selected_port() {
    return mode == 0 ? USART0_BASE : USART1_BASE;
}

// The USART's bit clock with 16-fold oversampling, master clock / 16, estimated from the
// crystal: x 73 / 14 for the PLL (which really multiplies by 26 / 5; both give 312 at 9600
// baud), then / 32 for the master clock prescaler of 2 and the oversampling. In 32 bits on
// purpose, truncating at every step, so the divisors come out the same on the host.
uint32_t baud_clock(uint32_t crstal) {
    return ((crstal * 73u) / 14u) >> 5;
}

// One port from reset state to enabled, 8N1, every USART interrupt masked. The clock and the
// pins are switched on first: the USART's registers only act with its peripheral clock running.
void usart_setup(uint32_t base, uint32_t peripheral_id, uint32_t pins, int divisor) {
    reg_write(PMC_PCER, 1u << peripheral_id);
    reg_write(PIOA_PDR, pins);
    reg_write(PIOA_ASR, pins);
    reg_write(base + US_CR, US_CR_RSTRX | US_CR_RSTTX | US_CR_RXDIS | US_CR_TXDIS);
    // Normal mode, master clock, 8 data bits, asynchronous, no parity, 1 stop bit, 16x
    // oversampling.
    reg_write(base + US_MR, US_MR_CHMODE_NORMAL | US_MR_USCLKS_MCK | US_MR_CHRL_8_BITS |
                                US_MR_PAR_NONE | US_MR_NBSTOP_1_BIT);
    reg_write(base + US_IER, 0);
    reg_write(base + US_IDR, 0xFFFF);
    reg_write(base + US_BRGR, static_cast<uint32_t>(divisor));
    reg_write(base + US_CR, US_CR_RXEN | US_CR_TXEN);
    reg_write(base + US_RTOR, 0);
    reg_write(base + US_TTGR, 0);
    reg_write(base + US_FIDI, 0);
    reg_write(base + US_IF, 0);
}

#if !defined(GPS_RECEIVE_DMA) || !defined(GPS_STALE_SECONDS)
#error "GPS_RECEIVE_DMA and GPS_STALE_SECONDS come from the build"
#endif

bool from_ring() {
    return GPS_RECEIVE_DMA && mode == 0;
}

#if GPS_STALE_SECONDS
// Whether a character waits on the selected port.
bool key_ready(uint32_t base) {
    if (from_ring()) return usart0_ring_ready();
    return (reg_read(base + US_CSR) & US_CSR_RXRDY) != 0;
}

// Waits until a character may have come or the interval timer has counted a tenth. The loop
// reads only registers that change when one of the two happens, and tests them in one
// expression, so that it is a single tight poll.
void wait_for_key_or_tick(uint32_t base) {
    static_assert(US_CSR_RXRDY == PIT_SR_PITS, "the two flags are tested as one bit");
    if (from_ring()) {
        const uint32_t counter = usart0_ring_counter();
        while (((usart0_ring_counter() ^ counter) | (reg_read(PIT_SR) & PIT_SR_PITS)) == 0) {
        }
        return;
    }
    while (((reg_read(base + US_CSR) | reg_read(PIT_SR)) & US_CSR_RXRDY) == 0) {
    }
}
#endif

void send_raw(uint32_t base, int ch) {
    while ((reg_read(base + US_CSR) & US_CSR_TXRDY) == 0) {
    }
    reg_write(base + US_THR, static_cast<uint32_t>(ch));
}

} // namespace

void USART(unsigned long crstal, unsigned long Baud0, unsigned long Baud1) {
    const uint32_t clock = baud_clock(static_cast<uint32_t>(crstal));
    BARD_RATE0 = static_cast<int>(clock / static_cast<uint32_t>(Baud0));
    BARD_RATE1 = static_cast<int>(clock / static_cast<uint32_t>(Baud1));
}

void usart0_init() {
    mode = 0;
    // With the ring the receiver runs from the first set-up on: a reset would drop what it
    // holds.
    if (GPS_RECEIVE_DMA && usart0_ring_running()) return;
    usart_setup(USART0_BASE, ID_US0, PA_RXD0 | PA_TXD0, BARD_RATE0);
    if (GPS_RECEIVE_DMA) usart0_ring_start();
}

void usart1_init() {
    mode = 1;
    usart_setup(USART1_BASE, ID_US1, PA_RXD1 | PA_TXD1, BARD_RATE1);
}

int sendchar(int ch) {
    const uint32_t base = selected_port();
    if (ch == LF) send_raw(base, CR);
    send_raw(base, ch);
    return ch;
}

int getkey() {
    const uint32_t base = selected_port();
    if (from_ring()) {
        while (!usart0_ring_ready()) {
            const uint32_t counter = usart0_ring_counter();
            while (usart0_ring_counter() == counter) {
            }
        }
        return usart0_ring_take();
    }
    while ((reg_read(base + US_CSR) & US_CSR_RXRDY) == 0) {
    }
    return static_cast<int>(reg_read(base + US_RHR));
}

#if GPS_STALE_SECONDS
int getkey_within(uint32_t ticks) {
    const uint32_t base = selected_port();
    const uint32_t start = pit_ticks();
    while (!key_ready(base)) {
        if (pit_ticks() - start >= ticks) return -1;
        wait_for_key_or_tick(base);
    }
    return getkey();
}
#endif

void getstr(char* str, unsigned capacity) {
    int ch;
    do {
        ch = getkey();
    } while (ch == LF || ch == CR || ch == 0);

    unsigned stored = 0;
    while (ch != LF && ch != CR) {
        if (stored + 1 < capacity) str[stored++] = static_cast<char>(ch);
        ch = getkey();
    }
    if (capacity > 0) str[stored] = 0;
}
