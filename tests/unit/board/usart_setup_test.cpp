// Baud divisors, the register sequence that sets each USART up, and which port the serial
// functions use after each set-up.
#include "serial_test.h"

#include <string>
#include <vector>

namespace {

struct DivisorCase {
    const char* name;
    unsigned long baud0, baud1;
    int divisor0, divisor1;
};

void PrintTo(const DivisorCase& row, std::ostream* out) {
    *out << row.name;
}

using BaudDivisor = ::testing::TestWithParam<DivisorCase>;

// 18432000 x 73 / 14 / 32 / baud, truncated at every step: the 73 / 14 factor gives 625 at
// 4800 baud where the PLL's 26 / 5 would give 624.
TEST_P(BaudDivisor, FollowsTheClock) {
    const DivisorCase& c = GetParam();
    USART(18432000, c.baud0, c.baud1);
    EXPECT_EQ(BARD_RATE0, c.divisor0);
    EXPECT_EQ(BARD_RATE1, c.divisor1);
}

INSTANTIATE_TEST_SUITE_P(Rates, BaudDivisor,
                         ::testing::Values(DivisorCase{"at_9600_on_both", 9600, 9600, 312, 312},
                                           DivisorCase{"at_115200_and_38400", 115200, 38400, 26,
                                                       78},
                                           DivisorCase{"at_4800_on_both", 4800, 4800, 625, 625}),
                         CaseName());

// The set-up of one port as the data sheet's registers see it, step by step.
std::vector<Access> setup_sequence(uint32_t base, uint32_t peripheral_bit, uint32_t pins,
                                   uint32_t cd) {
    return {write_of(0xFFFFFC10, peripheral_bit), // PMC_PCER: the USART's clock
            write_of(0xFFFFF404, pins),           // PIOA_PDR: pins away from the PIO
            write_of(0xFFFFF470, pins),           // PIOA_ASR: to peripheral A
            write_of(base + 0x00, 0xAC),          // US_CR: RSTRX RSTTX RXDIS TXDIS
            write_of(base + 0x04, 0x8C0),         // US_MR: 8 bits, no parity, 1 stop
            write_of(base + 0x08, 0),             // US_IER
            write_of(base + 0x0C, 0xFFFF),        // US_IDR
            write_of(base + 0x20, cd),            // US_BRGR
            write_of(base + 0x00, 0x50),          // US_CR: RXEN TXEN
            write_of(base + 0x24, 0),             // US_RTOR
            write_of(base + 0x28, 0),             // US_TTGR
            write_of(base + 0x40, 0),             // US_FIDI
            write_of(base + 0x4C, 0)};            // US_IF
}

struct SetupCase {
    const char* name;
    bool divisors_computed; // USART(18432000, 9600, 115200) ran before the set-up
    void (*init)();
    int mode;
    std::vector<Access> writes;
};

void PrintTo(const SetupCase& row, std::ostream* out) {
    *out << row.name;
}

using PortSetup = SerialTestWithParam<SetupCase>;

TEST_P(PortSetup, WritesItsStepsAndSelects) {
    const SetupCase& c = GetParam();
    if (c.divisors_computed) USART(18432000, 9600, 115200);
    mode = 7; // neither port: the set-up must choose
    c.init();
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(bus.log(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortSetup,
    ::testing::Values(
        SetupCase{"usart0", true, usart0_init, 0, setup_sequence(0xFFFC0000, 0x40, 0x03, 312)},
        SetupCase{"usart1", true, usart1_init, 1, setup_sequence(0xFFFC4000, 0x80, 0x60, 26)},
        // A divisor of 0 stops the baud-rate clock: the port is set up but silent.
        SetupCase{"no_divisors", false, usart0_init, 0, setup_sequence(0xFFFC0000, 0x40, 0x03, 0)}),
    CaseName());

struct SelectionCase {
    const char* name;
    std::vector<void (*)()> inits;
    uint32_t base; // the port that the serial functions must use afterwards
};

void PrintTo(const SelectionCase& row, std::ostream* out) {
    *out << row.name;
}

using PortSelection = SerialTestWithParam<SelectionCase>;

TEST_P(PortSelection, FollowsTheLastInit) {
    const SelectionCase& c = GetParam();
    for (auto init : c.inits)
        init();
    bus.clear_log();

    bus.script(c.base + US_CSR, {US_CSR_TXRDY});
    sendchar('A');
    bus.receive(c.base, "B");
    EXPECT_EQ(getkey(), 'B');
    char line[4];
    bus.receive(c.base, "C\r");
    getstr(line, sizeof line);
    EXPECT_STREQ(line, "C");

    // Every access of the three went to the selected port (an access to the other would have
    // found nothing scripted and failed).
    EXPECT_EQ(bus.values_written_to(c.base + US_THR), std::vector<uint32_t>{'A'});
}

INSTANTIATE_TEST_SUITE_P(
    Inits, PortSelection,
    ::testing::Values(SelectionCase{"usart0", {usart0_init}, 0xFFFC0000},
                      SelectionCase{"usart1", {usart1_init}, 0xFFFC4000},
                      SelectionCase{"usart1_usart0", {usart1_init, usart0_init}, 0xFFFC0000},
                      SelectionCase{"usart0_usart1", {usart0_init, usart1_init}, 0xFFFC4000}),
    CaseName());

} // namespace
