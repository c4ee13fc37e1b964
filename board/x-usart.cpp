// USART0 and USART1 of the AT91SAM7X256 by polling: baud divisors, port set-up, single
// characters and line input on the port that `mode` selects.
#include "board/x-usart.h"

#include "board/AT91SAM7X256.h"
#include "board/reg.h"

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
    usart_setup(USART0_BASE, ID_US0, PA_RXD0 | PA_TXD0, BARD_RATE0);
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
    while ((reg_read(base + US_CSR) & US_CSR_RXRDY) == 0) {
    }
    return static_cast<int>(reg_read(base + US_RHR));
}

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
