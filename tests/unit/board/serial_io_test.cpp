// Characters in and out of the selected port: sendchar and the console's put, getkey and the
// console's get, getstr, and glibc's standard input in the host build.
#include "serial_test.h"

#include "board/console_stream.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t THR = USART0_BASE + US_THR;
constexpr uint32_t CSR = USART0_BASE + US_CSR;
constexpr uint32_t RHR = USART0_BASE + US_RHR;

struct SendCase {
    const char* name;
    int ch;
    std::vector<uint32_t> on_the_line;
};

void PrintTo(const SendCase& row, std::ostream* out) {
    *out << row.name;
}

using Sending = SerialTestWithParam<SendCase>;

// Only LF gets a CR in front; the console's put behaves exactly as sendchar.
TEST_P(Sending, PutsCrBeforeLf) {
    const SendCase& c = GetParam();
    for (auto send : {sendchar, console_put}) {
        bus.clear_log();
        bus.script(CSR, {US_CSR_TXRDY, US_CSR_TXRDY});
        EXPECT_EQ(send(c.ch), c.ch);
        EXPECT_EQ(bus.values_written_to(THR), c.on_the_line);
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, Sending,
                         ::testing::Values(SendCase{"line_feed", 0x0A, {0x0D, 0x0A}},
                                           SendCase{"carriage_return", 0x0D, {0x0D}},
                                           SendCase{"letter", 'A', {'A'}},
                                           SendCase{"lf_with_bit_7", 0x8A, {0x8A}}),
                         CaseName());

TEST_F(SerialTest, SendcharWaitsForTxrdyBeforeEachWrite) {
    bus.script(CSR, {0, US_CSR_TXRDY, US_CSR_RXRDY, US_CSR_TXRDY});
    sendchar(0x0A);
    const std::vector<Access> expected{read_of(CSR, 0),
                                       read_of(CSR, US_CSR_TXRDY),
                                       write_of(THR, 0x0D),
                                       read_of(CSR, US_CSR_RXRDY),
                                       read_of(CSR, US_CSR_TXRDY),
                                       write_of(THR, 0x0A)};
    EXPECT_EQ(bus.log(), expected);
}

TEST_F(SerialTest, GetkeyWaitsForRxrdyThenReadsRhr) {
    bus.script(CSR, {0, US_CSR_TXRDY, US_CSR_RXRDY});
    bus.script(RHR, {0x41});
    EXPECT_EQ(getkey(), 0x41);
    const std::vector<Access> expected{read_of(CSR, 0), read_of(CSR, US_CSR_TXRDY),
                                       read_of(CSR, US_CSR_RXRDY), read_of(RHR, 0x41)};
    EXPECT_EQ(bus.log(), expected);
}

struct GetCase {
    const char* name;
    uint8_t received;
    int read;
};

void PrintTo(const GetCase& row, std::ostream* out) {
    *out << row.name;
}

using ConsoleInput = SerialTestWithParam<GetCase>;

// Formatted input must see every line end as white space and every byte as data: 0xFF is 255,
// never end of file.
TEST_P(ConsoleInput, ReadsCrAsLfElseAsIs) {
    const GetCase& c = GetParam();
    bus.receive(USART0_BASE, std::string(1, static_cast<char>(c.received)));
    EXPECT_EQ(console_get(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ConsoleInput,
                         ::testing::Values(GetCase{"cr_byte", 0x0D, 0x0A},
                                           GetCase{"line_feed", 0x0A, 0x0A},
                                           GetCase{"byte_ff", 0xFF, 255}, GetCase{"nul", 0x00, 0},
                                           GetCase{"letter", 'G', 'G'}),
                         CaseName());

struct LineCase {
    const char* name;
    std::string received; // followed by 'Z', which must still be unread afterwards
    unsigned capacity;
    std::string stored; // with its terminator
};

void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

using LineInput = SerialTestWithParam<LineCase>;

TEST_P(LineInput, StoresWhatFits) {
    const LineCase& c = GetParam();
    bus.receive(USART0_BASE, c.received + "Z");
    std::array<char, 32> buffer;
    buffer.fill('\x55');

    getstr(buffer.data(), c.capacity);

    EXPECT_EQ(std::string(buffer.data(), c.stored.size()), c.stored);
    for (std::size_t i = c.stored.size(); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '\x55') << "written past the line at " << i;
    EXPECT_EQ(getkey(), 'Z');
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Lines, LineInput,
                         ::testing::Values(
                             // Leading CR, LF and NUL are dropped; a NUL inside the line is kept.
                             LineCase{"leading_ends_inner_nul", "\x0D\x0A\x00\x41\x42\x00\x43\x0D"s,
                                      16, "AB\0C\0"s},
                             LineCase{"ended_by_line_feed", "$GPRMC\n", 16, "$GPRMC\0"s},
                             LineCase{"filling_the_buffer", "ABC\r", 4, "ABC\0"s},
                             LineCase{"longer_than_the_buffer", "ABCDEFGH\r", 4, "ABC\0"s},
                             LineCase{"room_for_the_nul_only", "AB\r", 1, "\0"s},
                             LineCase{"no_room_at_all", "AB\r", 0, ""}),
                         CaseName());

// The firmware's token reads, scanf("%199s") on stdin, take their characters from the USART:
// a CR or LF ends a token, and the line ends between tokens are skipped.
TEST_F(SerialTest, StandardInputReadsTokensFromTheChosenPort) {
    usart0_init();
    bus.receive(USART0_BASE, "\r\n$GPGGA,1,,2*3F\r\n\r\n$GPRMC,A\r$GPVTG\n");
    char token[200];
    ASSERT_EQ(std::scanf("%199s", token), 1);
    EXPECT_STREQ(token, "$GPGGA,1,,2*3F");
    ASSERT_EQ(std::scanf("%199s", token), 1);
    EXPECT_STREQ(token, "$GPRMC,A");
    ASSERT_EQ(std::scanf("%199s", token), 1);
    EXPECT_STREQ(token, "$GPVTG");
}

} // namespace
