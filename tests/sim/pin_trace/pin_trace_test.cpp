// The pin trace on a bare board: emulated nanoseconds across a master-clock change, the pins
// that each selection writes, nothing of the LCD's bus in a serial-only trace, and a trace
// that ends before its board.
#include "sim/pin_trace/pin_trace.h"

#include "board/AT91SAM7X256.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class PinTraceOnABoard : public testing::Test {
  protected:
    void run_cycles(sim::Cycles n) { board.scheduler().advance_to(board.scheduler().now() + n); }

    sim::Board board; // slow clock after reset
    std::ostringstream out;
};

// One second at the slow clock, then half a second at the PLL's clock: the change lands at
// 1.5 s, not at the cycle count over today's clock (0.5007 s).
TEST_F(PinTraceOnABoard, StampsEmulatedTimeAcrossClocks) {
    sim::PinTrace trace(board, out, {}, sim::trace::BusStyle::vector, sim::TracedPins::serial);
    run_cycles(sim::MasterClock::slow_clock_hz);
    board.context().clock().change(47'923'200);
    run_cycles(47'923'200 / 2);
    board.pioa().drive(PA_RXD0, 0);
    run_cycles(4992);
    board.pioa().drive(PA_RXD0, PA_RXD0);
    trace.finish();
    const std::string vcd = out.str();
    EXPECT_NE(vcd.find("#1500000000\n0!\n#1500104167\n1!\n"), std::string::npos) << vcd;
}

// A trace may end before its board: the board's pins change on (a serial line lets its pin go
// as the machine is taken down) and must not reach the trace that is gone.
TEST_F(PinTraceOnABoard, EndsBeforeItsBoardHearingItNoMore) {
    {
        sim::PinTrace trace(board, out, {}, sim::trace::BusStyle::vector, sim::TracedPins::all);
        trace.finish();
    }
    const std::string written = out.str();
    board.pioa().drive(PA_RXD0, 0);
    board.piob().drive(0xFFFF, 0x1234);
    EXPECT_EQ(out.str(), written);
}

TEST_F(PinTraceOnABoard, SerialSelectionLeavesTheLcdPinsOut) {
    struct Case {
        sim::TracedPins pins;
        bool lcd;
    };
    for (const Case c : {Case{sim::TracedPins::all, true}, Case{sim::TracedPins::serial, false}}) {
        std::ostringstream vcd;
        sim::PinTrace trace(board, vcd, {}, sim::trace::BusStyle::vector, c.pins);
        board.piob().drive(0xFFFF, 0x1234);
        trace.finish();
        const std::string text = vcd.str();
        EXPECT_NE(text.find(" RXD0 $end"), std::string::npos);
        EXPECT_NE(text.find(" TXD0 $end"), std::string::npos);
        for (const char* lcd_pin : {" RST $end", " RS $end", " CS $end", " WR $end", " RD $end"})
            EXPECT_EQ(text.find(lcd_pin) != std::string::npos, c.lcd) << lcd_pin;
        EXPECT_EQ(text.find("$var wire 16 ") != std::string::npos, c.lcd);
        EXPECT_EQ(text.find("b1001000110100 ") != std::string::npos, c.lcd) << text;
        board.piob().release(0xFFFF);
    }
}

} // namespace
