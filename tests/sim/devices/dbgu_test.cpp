// The debug unit as a programmer and its own start-up see it: the chip ID that names the part,
// and the UART on DRXD/DTXD at 115200 baud once the PIO lets the pins go.
#include "sim/host/host_board.h"
#include "sim/parts/uart_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Dbgu : public testing::Test {
  protected:
    Dbgu() {
        board.bus().write32(PIOA_BASE + PIO_PDR, PA_DRXD | PA_DTXD);
        board.bus().write32(DBGU_BRGR, 26); // 47923200 / (16 x 26) = 115200 baud
        board.bus().write32(DBGU_CR, DBGU_CR_RXEN | DBGU_CR_TXEN);
    }
    void run_for(sim::Cycles n) { board.scheduler().advance_to(board.scheduler().now() + n); }

    sim::HostBoard host; // master clock 47923200 Hz
    sim::Board& board = host.models();
};

TEST_F(Dbgu, NamesTheChip) {
    EXPECT_EQ(board.bus().read32(DBGU_CIDR), 0x275B0940u);
    EXPECT_EQ(board.bus().read32(DBGU_EXID), 0u);
}

TEST_F(Dbgu, ReceivesAndSendsAt115200Baud) {
    sim::UartLine line{board.context(), board.pioa(), PA_DRXD, 115200};
    board.scheduler().advance_to(line.send('N'));
    ASSERT_EQ(board.bus().read32(DBGU_SR) & DBGU_SR_RXRDY, DBGU_SR_RXRDY);
    EXPECT_EQ(board.bus().read32(DBGU_RHR), uint32_t('N'));

    board.bus().write32(DBGU_THR, '>');
    run_for(4159);
    EXPECT_EQ(board.dbgu().uart().transmitted(), "");
    run_for(1);
    EXPECT_EQ(board.dbgu().uart().transmitted(), ">");
    EXPECT_EQ(board.bus().read32(DBGU_SR) & DBGU_SR_TXEMPTY, DBGU_SR_TXEMPTY);
}

TEST_F(Dbgu, LeavesItsPinsToThePioUntilTheyAreGiven) {
    board.bus().write32(PIOA_BASE + PIO_PER, PA_DTXD);
    board.bus().write32(DBGU_THR, 0);
    run_for(160); // inside the start bit
    EXPECT_EQ(board.pioa().levels() & PA_DTXD, PA_DTXD) << "the PIO's pin keeps its pull-up";
    board.bus().write32(PIOA_BASE + PIO_PDR, PA_DTXD);
    board.bus().write32(DBGU_THR, 0);
    run_for(4160 + 160);
    EXPECT_EQ(board.pioa().levels() & PA_DTXD, 0u) << "the DBGU's start bit";
}

} // namespace
