// The GPS feed: epochs from UTC times in receiver pace, characters back to back in line pace,
// one character per poll in poll pace, and repeat.
#include "sim/host/host_board.h"
#include "sim/parts/nmea_feed.h"
#include "tests/sim/support/error_text.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Cycles;
using sim::NmeaFeed;
using sim::Pace;

constexpr Cycles char_cycles = 49920; // 9600 baud at 47923200 Hz
// The receiver takes a character in the middle of its stop bit: 9.5 bit times after its start.
constexpr Cycles rxrdy_after_start = char_cycles * 19 / 20;
constexpr uint32_t csr = USART0_BASE + US_CSR, rhr = USART0_BASE + US_RHR;

std::vector<uint8_t> bytes_of(const std::vector<std::string>& lines) {
    std::vector<uint8_t> bytes;
    for (const std::string& line : lines)
        bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

struct Arrival {
    uint8_t byte;
    Cycles at;
};

class Feed : public testing::Test {
  protected:
    Feed() { sim::test::usart0_init(host, 312); }
    // Reads every character as soon as it is complete, until no event is left or n arrived.
    std::vector<Arrival> receive(size_t n) {
        std::vector<Arrival> got;
        while (got.size() < n) {
            if (board.bus().read32(csr) & US_CSR_RXRDY) {
                got.push_back({static_cast<uint8_t>(board.bus().read32(rhr)), now()});
                continue;
            }
            auto next = board.scheduler().next_due();
            if (!next) break;
            board.scheduler().advance_to(*next);
        }
        return got;
    }
    Cycles now() const { return board.scheduler().now(); }

    sim::HostBoard host;
    sim::Board& board = host.models();
};

struct EpochCase {
    const char* what;
    std::vector<std::string> lines;
    // Per line: seconds after the first epoch's start at which the line's epoch starts, or
    // -1 when the line follows the previous one back to back.
    std::vector<double> starts;
};

void PrintTo(const EpochCase& c, std::ostream* os) {
    *os << c.what;
}

class ReceiverPace : public Feed, public testing::WithParamInterface<EpochCase> {};

TEST_P(ReceiverPace, StartsEpochsAtUtc) {
    const EpochCase& c = GetParam();
    std::vector<uint8_t> bytes = bytes_of(c.lines);
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes, Pace::receiver,
                  false);
    Cycles first_poll = now();
    std::vector<Arrival> got = receive(bytes.size() + 1);
    ASSERT_EQ(got.size(), bytes.size());
    EXPECT_EQ(feed.sent(), bytes.size());
    EXPECT_EQ(feed.lost(), 0u);
    EXPECT_TRUE(feed.exhausted());
    size_t i = 0;
    for (size_t line = 0; line < c.lines.size(); ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        Cycles first = got[i].at;
        if (c.starts[line] < 0) {
            EXPECT_EQ(first - got[i - 1].at, char_cycles) << "back to back";
        } else {
            double start = board.clock().seconds_at(first - rxrdy_after_start) -
                           board.clock().seconds_at(first_poll);
            EXPECT_NEAR(start, c.starts[line], 1e-7);
        }
        for (size_t k = 1; k < c.lines[line].size(); ++k)
            EXPECT_EQ(got[i + k].at - got[i + k - 1].at, char_cycles);
        for (size_t k = 0; k < c.lines[line].size(); ++k)
            EXPECT_EQ(got[i + k].byte, bytes[i + k]);
        i += c.lines[line].size();
    }
}

const std::string long_tail(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Feed, ReceiverPace,
    testing::Values(
        EpochCase{"OneHertz",
                  {"$GPGGA,120000.00,1\r\n", "$GPVTG,2\r\n", "$GPRMC,120000.00,3\r\n",
                   "$GPGGA,120001.00,4\r\n", "$GPRMC,120001.00,5\r\n"},
                  {0, -1, -1, 1, -1}},
        EpochCase{"GapAtMost10s",
                  {"$GPGGA,120000,1\r\n", "$GPGGA,120003,2\r\n", "$GPGGA,120100,3\r\n"},
                  {0, 3, 13}},
        EpochCase{"AcrossMidnight", {"$GPRMC,235959.50,1\r\n", "$GPRMC,000000.00,2\r\n"}, {0, 0.5}},
        EpochCase{"WithoutTimes",
                  {"$GPGGA,,1\r\n", "$GPGSA,2\r\n", "$GPGGA,,3\r\n", "$GPGSA,4\r\n"},
                  {0, -1, 1, -1}},
        EpochCase{"BeforeFirstTime",
                  {"$GPGSV,1\r\n", "$GPGSA,2\r\n", "$GPGGA,120000,3\r\n", "$GPGGA,120001,4\r\n"},
                  {0, -1, 1, 2}},
        EpochCase{"LongEpoch",
                  {"$GPGGA,120000.0," + long_tail + "\r\n", "$GPGGA,120000.1,2\r\n"},
                  {0, -1}}),
    [](const auto& info) { return std::string(info.param.what); });

// A log that arrives in parts, each while the last character of the one before is still on
// the line, plays exactly as it would have whole.
TEST_P(ReceiverPace, PlaysTheSameInParts) {
    const EpochCase& c = GetParam();
    const std::vector<uint8_t> bytes = bytes_of(c.lines);
    std::vector<Arrival> whole;
    {
        NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes, Pace::receiver,
                      false);
        const Cycles first_poll = now();
        whole = receive(bytes.size());
        for (Arrival& a : whole)
            a.at -= first_poll;
    }
    const std::vector<uint8_t> first = bytes_of({c.lines.front()});
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, first, Pace::receiver,
                  false);
    const Cycles first_poll = now();
    std::vector<Arrival> parts = receive(first.size());
    for (size_t line = 1; line < c.lines.size(); ++line) {
        feed.append(bytes_of({c.lines[line]}));
        const std::vector<Arrival> more = receive(c.lines[line].size());
        parts.insert(parts.end(), more.begin(), more.end());
    }
    ASSERT_EQ(parts.size(), whole.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].byte, whole[i].byte) << "character " << i;
        // The second feed starts later on the board's clock: its cycles round once more.
        EXPECT_NEAR(double(parts[i].at - first_poll), double(whole[i].at), 1) << "character " << i;
    }
    while (auto next = board.scheduler().next_due())
        board.scheduler().advance_to(*next);
    EXPECT_EQ(feed.unsent(), 0u);
    EXPECT_TRUE(feed.exhausted());
}

// A part that comes after the sender has run dry: its epoch starts when its time says, or at
// once when it goes on with the epoch under way.
TEST_F(Feed, AfterRunningDryAPartStartsWhenDue) {
    const std::string a = "$GPGGA,120000,1\r\n", b = "$GPGGA,120003,2\r\n";
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes_of({a}),
                  Pace::receiver, false);
    const Cycles first_poll = now();
    ASSERT_EQ(receive(a.size()).size(), a.size());
    board.scheduler().advance_to(now() + board.clock().cycles_after_seconds(1.0));
    feed.append(bytes_of({b}));
    EXPECT_EQ(feed.unsent(), b.size());
    const std::vector<Arrival> got = receive(b.size());
    ASSERT_EQ(got.size(), b.size());
    EXPECT_NEAR(board.clock().seconds_at(got[0].at - rxrdy_after_start) -
                    board.clock().seconds_at(first_poll),
                3.0, 1e-7);

    board.scheduler().advance_to(now() + board.clock().cycles_after_seconds(0.5));
    const Cycles appended = now();
    feed.append(bytes_of({"$GPVTG,3\r\n"}));
    const std::vector<Arrival> rest = receive(10);
    ASSERT_EQ(rest.size(), 10u);
    EXPECT_EQ(rest[0].at - appended, rxrdy_after_start) << "at once";
}

TEST_F(Feed, ReceiverPaceRepeatsOneSecondAfterTheLastEpoch) {
    std::vector<std::string> lines = {"$GPGGA,120000,1\r\n", "$GPGGA,120002,2\r\n"};
    std::vector<uint8_t> bytes = bytes_of(lines);
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes, Pace::receiver,
                  true);
    Cycles first_poll = now();
    std::vector<Arrival> got = receive(2 * bytes.size());
    ASSERT_EQ(got.size(), 2 * bytes.size());
    EXPECT_FALSE(feed.exhausted());
    Arrival again = got[bytes.size()];
    EXPECT_EQ(again.byte, '$');
    EXPECT_NEAR(board.clock().seconds_at(again.at - rxrdy_after_start) -
                    board.clock().seconds_at(first_poll),
                3.0, 1e-7);
}

TEST_F(Feed, LinePaceSendsBackToBackFromFirstPoll) {
    std::vector<uint8_t> bytes = bytes_of({"$GPGGA,120000,1\r\n", "$GPGGA,120005,2\r\n"});
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes, Pace::line, false);
    EXPECT_FALSE(board.scheduler().next_due()) << "nothing before the firmware listens";
    board.bus().read32(csr);
    Cycles start = now();
    while (auto next = board.scheduler().next_due())
        board.scheduler().advance_to(*next);
    EXPECT_EQ(now() - start, bytes.size() * char_cycles);
    EXPECT_EQ(feed.sent(), bytes.size());
    EXPECT_EQ(feed.lost(), bytes.size() - 1) << "each overwrote the one before";
    EXPECT_EQ(board.bus().read32(rhr), uint32_t{'\n'});
    EXPECT_TRUE(feed.exhausted());
}

TEST_F(Feed, PollPaceSendsOneCharacterPerPollAndLosesNothing) {
    const std::string text = "$GPGGA,120000,1\r\n";
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes_of({text}),
                  Pace::poll, false);
    // The firmware's getkey on the host board: its polls skip to the character. The first
    // starts at the first poll; each next one when the one before has left the line.
    std::string got;
    Cycles arrived = now() - char_cycles + rxrdy_after_start;
    for (size_t i = 0; i < text.size(); ++i) {
        got.push_back(static_cast<char>(sim::test::getkey(host)));
        EXPECT_EQ(now() - arrived, char_cycles) << "character " << i;
        arrived = now();
    }
    EXPECT_EQ(got, text);
    EXPECT_EQ(feed.lost(), 0u);
    EXPECT_EQ(sim::test::error_text([&] { sim::test::getkey(host); }),
              "firmware waits for ever: USART0 US_CSR (0xFFFC0014) stays 0x00001A02 and no "
              "event is due");
    EXPECT_TRUE(feed.exhausted()) << "once the last stop bit has ended";
}

TEST_F(Feed, PollPaceHoldsACharacterBackWhileTheReceiverIsOff) {
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes_of({"AB"}),
                  Pace::poll, false);
    board.bus().read32(csr); // A starts
    board.bus().write32(USART0_BASE + US_CR, US_CR_RXDIS);
    board.scheduler().advance_to(now() + 2 * char_cycles);
    EXPECT_EQ(feed.sent(), 0u);
    board.bus().write32(USART0_BASE + US_CR, US_CR_RXEN);
    EXPECT_EQ(sim::test::getkey(host), 'A');
    EXPECT_EQ(sim::test::getkey(host), 'B');
}

TEST_F(Feed, PollPaceWithRepeatStartsOverAndNeverRunsOut) {
    NmeaFeed feed(board.context(), board.usart0(), board.pioa(), PA_RXD0, bytes_of({"ab\n"}),
                  Pace::poll, true);
    std::string got;
    for (int i = 0; i < 7; ++i)
        got.push_back(static_cast<char>(sim::test::getkey(host)));
    EXPECT_EQ(got, "ab\nab\na");
    EXPECT_FALSE(feed.exhausted());
}

} // namespace
