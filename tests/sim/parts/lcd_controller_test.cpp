// LCD controller model: cycles decoded from pin changes, the GRAM counter and window, reads
// with their dummy word, reset, and what the glass shows.
#include "sim/host/host_board.h"
#include "tests/sim/support/lcd_cycles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using sim::LcdController;

class Lcd : public testing::Test {
  protected:
    Lcd() {
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
        bus.set_up_ports();
        log.clear();
    }
    // Window and counter as the driver sets them up before a GRAM access.
    void open_window(int x0, int x1, int y0, int y1, int cx, int cy) {
        bus.command(0x50, x0);
        bus.command(0x51, x1);
        bus.command(0x20, cx);
        bus.command(0x52, y0);
        bus.command(0x53, y1);
        bus.command(0x21, cy);
        bus.index_write(0x22);
    }

    sim::HostBoard host;
    sim::Board& board = host.models();
    const LcdController& lcd = board.lcd();
    sim::test::LcdCycles bus{host};
    std::vector<std::string> log;
};

TEST_F(Lcd, IndexWriteSelectsAndDataWriteStoresTheRegister) {
    bus.command(0x07, 0x0133);
    bus.command(0x60, 0xA700);
    EXPECT_EQ(lcd.reg(0x07), 0x0133);
    EXPECT_EQ(lcd.reg(0x60), 0xA700);
    EXPECT_EQ(lcd.selected(), 0x60);
    // A data write with no index write before it goes to the register selected last.
    bus.data_write(0x0001);
    EXPECT_EQ(lcd.reg(0x60), 0xA701) << "the lines still carry 0xA700: the words are OR-ed";
}

TEST_F(Lcd, OnlyACompleteWriteCycleLatchesTheBus) {
    bus.index_write(0x10);
    // Lines change and CS stays high: nothing happens.
    board.bus().write32(PIOB_SODR, 0x1234);
    EXPECT_EQ(lcd.reg(0x10), 0);
    // CS falls: still nothing until it rises.
    board.bus().write32(PIOA_CODR, sim::test::lcd_cs);
    EXPECT_EQ(lcd.reg(0x10), 0);
    board.bus().write32(PIOA_SODR, sim::test::lcd_cs);
    EXPECT_EQ(lcd.reg(0x10), 0x1234);
    // With WR high a CS pulse is no write.
    board.bus().write32(PIOA_SODR, sim::test::lcd_wr);
    bus.data_write(0x4321);
    EXPECT_EQ(lcd.reg(0x10), 0x1234);
}

struct CounterCase {
    const char* what;
    uint16_t entry_mode;
    int cx, cy; // start inside the 3 x 2 window at columns 10-12, rows 20-21
    std::vector<std::pair<int, int>> path;
};

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.what;
}

class GramCounter : public Lcd, public testing::WithParamInterface<CounterCase> {};

TEST_P(GramCounter, MovesByTheEntryMode) {
    const CounterCase& c = GetParam();
    bus.command(0x03, c.entry_mode);
    open_window(10, 12, 20, 21, c.cx, c.cy);
    for (size_t i = 0; i < c.path.size(); ++i) {
        uint16_t colour = 0x100 + static_cast<uint16_t>(i);
        // A new word on the lines needs the index write before it.
        bus.command(0x22, colour);
        auto [x, y] = c.path[i];
        EXPECT_EQ(lcd.gram(x, y), colour) << "write " << i << " at (" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lcd, GramCounter,
    testing::Values(
        CounterCase{"ColumnUpRowUp",
                    0x30,
                    11,
                    20,
                    {{11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}, {10, 20}, {11, 20}}},
        CounterCase{"ColumnDownRowUp", 0x20, 11, 21, {{11, 21}, {10, 21}, {12, 20}, {11, 20}}},
        CounterCase{
            "ColumnUpRowDown", 0x10, 12, 21, {{12, 21}, {10, 20}, {11, 20}, {12, 20}, {10, 21}}},
        CounterCase{"ColumnDownRowDown", 0x00, 10, 20, {{10, 20}, {12, 21}}},
        CounterCase{"RowFirst",
                    0x38,
                    10,
                    20,
                    {{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}, {10, 20}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Lcd, FillStreamCoversTheWindowWhereverTheCounterStarts) {
    bus.command(0x03, 0x0030);
    // The driver's clear: whole screen, counter at the last row, one word repeated.
    open_window(0, 239, 0, 319, 0, 319);
    for (int i = 0; i < LcdController::width * LcdController::height; ++i)
        bus.data_write(0xFFFF);
    int white = 0;
    for (int y = 0; y < LcdController::height; ++y)
        for (int x = 0; x < LcdController::width; ++x)
            white += lcd.gram(x, y) == 0xFFFF;
    EXPECT_EQ(white, LcdController::width * LcdController::height);
    EXPECT_EQ(lcd.data_writes(), 76800u);
    EXPECT_EQ(lcd.counter_x(), 0);
    EXPECT_EQ(lcd.counter_y(), 319) << "back where it started";
}

// The floor of a streamed drawing counts the GRAM words that differ from the word before them,
// however the driver got them onto the lines and whatever register came between.
TEST_F(Lcd, CountsGramWordsThatDifferFromTheOneBefore) {
    bus.command(0x03, 0x0030);
    open_window(0, 239, 0, 319, 0, 0);
    // A data write only raises lines: each new word follows an index write, which clears them.
    bus.data_write(0x0005);
    bus.data_write(0x0005);
    bus.index_write(0x22);
    bus.data_write(0x07E0);
    bus.data_write(0x07E0);
    bus.command(0x20, 0x0010); // a register write between GRAM words
    bus.index_write(0x22);
    bus.data_write(0x07E0);
    bus.index_write(0x22);
    bus.data_write(0x0005);
    EXPECT_EQ(lcd.data_writes(), 6u);
    EXPECT_EQ(lcd.word_changes(), 3u); // 0 to 5 (the first word), 5 to 7E0, 7E0 to 5
}

TEST_F(Lcd, FirstGramReadIsADummyLaterOnesMove) {
    bus.command(0x03, 0x0030);
    open_window(5, 6, 7, 7, 5, 7);
    bus.data_write(0xF800);
    bus.index_write(0x22);
    bus.data_write(0x07E0); // (6, 7)
    open_window(5, 6, 7, 7, 5, 7);
    EXPECT_EQ(bus.data_read(), 0x0000u) << "dummy";
    EXPECT_EQ(bus.data_read(), 0xF800u);
    EXPECT_EQ(bus.data_read(), 0x07E0u);
    EXPECT_EQ(lcd.counter_x(), 5) << "wrapped after the second pixel";
    // Other registers read back without a dummy word.
    bus.index_write(0x60);
    bus.data_write(0xA700);
    bus.index_write(0x60);
    EXPECT_EQ(bus.data_read(), 0xA700u);
    // The port drives its latches again after a read: the last index 0x60 was cleared.
    EXPECT_EQ(board.piob().levels() & 0xFFFF, 0u);
}

TEST_F(Lcd, ReadWordShowsOnlyWhileTheControllerDrivesTheLines) {
    bus.command(0x60, 0x00A5);
    bus.index_write(0x60);
    auto& b = board.bus();
    b.write32(PIOB_ODR, 0xFFFF);
    b.write32(PIOA_CODR, sim::test::lcd_rd);
    b.write32(PIOA_SODR, sim::test::lcd_wr);
    b.write32(PIOA_CODR, sim::test::lcd_rs); // as in a second read: RS low when CS falls
    b.write32(PIOA_CODR, sim::test::lcd_cs);
    EXPECT_EQ(b.read32(PIOB_PDSR) & 0xFFFF, 0xFFFFu) << "RS low: nothing driven, pull-ups";
    b.write32(PIOA_SODR, sim::test::lcd_rs);
    EXPECT_EQ(b.read32(PIOB_PDSR) & 0xFFFF, 0x00A5u);
    b.write32(PIOA_SODR, sim::test::lcd_cs);
    EXPECT_EQ(b.read32(PIOB_PDSR) & 0xFFFF, 0xFFFFu) << "CS high ends the read";
}

// A CS-low period that read GRAM ends as a read when CS rises, even with WR fallen and RD
// risen before it: the strobe's end latches no word.
TEST_F(Lcd, ACsLowPeriodThatReadEndsAsARead) {
    using namespace sim::test;
    bus.command(0x03, 0x0030);
    open_window(0, 1, 0, 0, 0, 0);
    bus.data_write(0x1111);
    open_window(0, 1, 0, 0, 0, 0);
    const uint64_t writes = lcd.data_writes();
    auto& b = board.bus();
    b.write32(PIOB_ODR, lcd_data);
    b.write32(PIOA_CODR, lcd_rd);
    b.write32(PIOA_SODR, lcd_wr);
    b.write32(PIOA_CODR, lcd_cs); // the dummy read
    b.write32(PIOA_SODR, lcd_rd);
    b.write32(PIOA_CODR, lcd_wr);
    b.write32(PIOA_SODR, lcd_cs);
    b.write32(PIOB_OER, lcd_data);
    EXPECT_EQ(lcd.data_writes(), writes);
    EXPECT_EQ(lcd.gram(0, 0), 0x1111);
    EXPECT_EQ(bus.data_read(), 0x1111u) << "the dummy read was the one before";
}

TEST_F(Lcd, ResetClearsRegistersButTheWindowAndKeepsGram) {
    bus.command(0x03, 0x0030);
    bus.command(0x07, 0x0133);
    open_window(3, 3, 4, 4, 3, 4);
    bus.data_write(0x1234);
    board.bus().write32(PIOA_CODR, sim::test::lcd_rst);
    // Held in reset: cycles are ignored.
    bus.command(0x07, 0x0133);
    board.bus().write32(PIOA_SODR, sim::test::lcd_rst);
    for (int reg = 0; reg < 256; ++reg) {
        uint16_t expected = reg == 0x51 ? 239 : reg == 0x53 ? 319 : 0;
        EXPECT_EQ(lcd.reg(static_cast<uint8_t>(reg)), expected) << "register " << reg;
    }
    EXPECT_EQ(lcd.gram(3, 4), 0x1234);
    EXPECT_EQ(lcd.shown(3, 4), 0x0000) << "display off";
    EXPECT_EQ(log, (std::vector<std::string>{"LCD: display on", "LCD: reset", "LCD: display off"}));
}

TEST_F(Lcd, GlassShowsGramOnlyWithBothDisplayBits) {
    open_window(0, 0, 0, 0, 0, 0);
    bus.data_write(0x001F);
    const std::pair<uint16_t, uint16_t> cases[] = {{0x0000, 0x0000}, {0x0131, 0x0000},
                                                   {0x0132, 0x0000}, {0x0133, 0x001F},
                                                   {0x0003, 0x001F}, {0x0130, 0x0000}};
    for (auto [control, shown] : cases) {
        bus.command(0x07, control);
        EXPECT_EQ(lcd.shown(0, 0), shown) << "display control " << control;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"LCD: display on", "LCD: display off"}));
}

// The glass as views read it: the whole frame, black while the display is off, under a version
// that moves with what the glass shows and stays while it does not, so that a view which has a
// version has its frame.
TEST_F(Lcd, GlassVersionMovesOnlyWithWhatTheGlassShows) {
    bus.command(0x07, 0x0133);
    bus.command(0x03, 0x0030);
    open_window(0, 239, 0, 319, 1, 0);
    bus.data_write(0x001F); // pixel (1, 0)
    const uint64_t drawn = lcd.glass_version();
    EXPECT_EQ(lcd.glass()[1], 0x001F);
    open_window(0, 239, 0, 319, 1, 0);
    bus.data_write(0x001F); // the same pixel again
    EXPECT_EQ(lcd.glass_version(), drawn) << "a pixel written with its own colour";
    bus.command(0x07, 0x0001);
    EXPECT_NE(lcd.glass_version(), drawn) << "display off";
    EXPECT_EQ(lcd.glass()[1], 0x0000);
    bus.command(0x07, 0x0133);
    EXPECT_EQ(lcd.glass_version(), drawn) << "back on: the same glass";
    open_window(0, 239, 0, 319, 1, 0);
    bus.data_write(0x0000);
    EXPECT_NE(lcd.glass_version(), drawn) << "a pixel changed";
    EXPECT_EQ(lcd.glass()[1], 0x0000);
}

} // namespace

namespace {

constexpr uint64_t mck_hz = 47923200; // 20.9 ns a cycle

// One port store of a bus-timing case, `after` master-clock cycles after the one before, the
// clock switched to `clock_hz` (unless 0) just before it.
struct TimedStore {
    uint32_t address, mask;
    int after;
    uint64_t clock_hz = 0;
};

struct TimingCase {
    const char* what;
    std::vector<TimedStore> stores; // data writes, CS strobed with WR low, the first word 1
    const char* error;              // the limit broken; nullptr: none
    uint64_t hz = mck_hz;           // the clock the case starts at
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.what;
}

// Two data writes: the word on the lines, CS low, CS high, again, with these gaps (cycles).
std::vector<TimedStore> two_writes(int low, int high) {
    using sim::test::lcd_cs;
    return {{PIOB_SODR, 0x0001, 4},        {PIOA_CODR, lcd_cs, 1}, {PIOA_SODR, lcd_cs, low},
            {PIOB_SODR, 0x0002, high - 1}, {PIOA_CODR, lcd_cs, 1}, {PIOA_SODR, lcd_cs, low}};
}

class BusTiming : public Lcd, public testing::WithParamInterface<TimingCase> {};

TEST_P(BusTiming, BreakingALimit) {
    const TimingCase& c = GetParam();
    board.context().clock().change(c.hz);
    bus.index_write(0x22); // untimed: the checks start with the data writes
    board.lcd().check_bus_timing(true);
    std::string error;
    uint64_t writes = 0;
    try {
        for (const TimedStore& s : c.stores) {
            board.scheduler().advance_to(board.scheduler().now() + s.after);
            if (s.clock_hz != 0) board.context().clock().change(s.clock_hz);
            board.bus().write32(s.address, s.mask);
            writes += s.address == PIOA_SODR && s.mask == sim::test::lcd_cs;
        }
    } catch (const sim::SimError& e) {
        error = e.what();
    }
    if (c.error == nullptr) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(lcd.gram(0, 0), 0x0001);
        EXPECT_EQ(lcd.data_writes(), writes);
    } else {
        EXPECT_THAT(error, testing::HasSubstr(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lcd, BusTiming,
    testing::Values(
        // 3 cycles low and high (62.6 ns), 6 a cycle (125 ns), the word 1 cycle before the
        // strobe. (A cycle is low plus high: it is short only where one of them is.)
        TimingCase{"ThreeCyclesLowAndHigh", two_writes(3, 3), nullptr},
        TimingCase{"StrobeLowTwoCycles", two_writes(2, 5), "write strobe low 41.7 ns"},
        TimingCase{"StrobeHighTwoCycles", two_writes(3, 2), "write strobe high 41.7 ns"},
        TimingCase{"WordChangeAtStrobeEnd",
                   {{PIOA_CODR, sim::test::lcd_cs, 4},
                    {PIOB_SODR, 0x0001, 3},
                    {PIOA_SODR, sim::test::lcd_cs, 0}},
                   "data set-up before the strobe ends 0.0 ns"},
        // The limits follow the clock: a cycle lasts 54.3 ns at 18.432 MHz, exactly 50 ns (which
        // meets a 50 ns limit) at 20 MHz, 40 ns at 25 MHz.
        TimingCase{"OneCycleEachAt18MHz", two_writes(1, 1), nullptr, 18'432'000},
        TimingCase{"OneCycleEachAt20MHz", two_writes(1, 1), nullptr, 20'000'000},
        TimingCase{"OneCycleLowAt25MHz", two_writes(1, 2), "write strobe low 40.0 ns", 25'000'000},
        // A strobe across a clock change lasts the time each clock gave it, not its cycles at
        // the clock it ends under: one slow-clock cycle (30.5 us) then none at 47.9 MHz ...
        TimingCase{"LowFromTheSlowClock",
                   {{PIOB_SODR, 0x0001, 4, sim::MasterClock::slow_clock_hz},
                    {PIOA_CODR, sim::test::lcd_cs, 1},
                    {PIOA_SODR, sim::test::lcd_cs, 1, mck_hz}},
                   nullptr},
        // ... and two cycles at 47.9 MHz (41.7 ns) then none at the slow clock.
        TimingCase{"LowIntoTheSlowClock",
                   {{PIOB_SODR, 0x0001, 4},
                    {PIOA_CODR, sim::test::lcd_cs, 1},
                    {PIOA_SODR, sim::test::lcd_cs, 2, sim::MasterClock::slow_clock_hz}},
                   "write strobe low 41.7 ns"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
