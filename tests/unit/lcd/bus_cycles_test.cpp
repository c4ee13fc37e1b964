// The port writes of the LCD bus cycles, store by store, on a recording bus.
#include "tests/unit/support/recording_bus.h"
#include "tests/unit/support/table_case.h"

#include "board/AT91SAM7X256.h"
#include "lcd/tftlcd_functions.h"
#include "sim/core/firmware_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace lcd_test {
namespace {

constexpr uint32_t RS = 1u << 27, CS = 1u << 28, WR = 1u << 29, RD = 1u << 30;
constexpr uint32_t D = 0xFFFF;

std::vector<Access> index_write(uint32_t index) {
    return {write_of(PIOA_CODR, RS), write_of(PIOB_CODR, D),  write_of(PIOB_SODR, index),
            write_of(PIOA_CODR, CS), write_of(PIOA_SODR, CS), write_of(PIOB_CODR, D),
            write_of(PIOA_SODR, RS)};
}
std::vector<Access> data_write(uint32_t word) {
    return {write_of(PIOB_SODR, word), write_of(PIOA_CODR, CS), write_of(PIOA_SODR, CS)};
}
// RS is raised only after CS has fallen, and the read leaves RS low.
std::vector<Access> data_read(uint32_t pdsr) {
    return {write_of(PIOB_ODR, D),   write_of(PIOA_CODR, RD), write_of(PIOA_SODR, WR),
            write_of(PIOA_CODR, CS), write_of(PIOA_SODR, RS), read_of(PIOB_PDSR, pdsr),
            write_of(PIOA_SODR, CS), write_of(PIOA_SODR, RD), write_of(PIOA_CODR, WR),
            write_of(PIOA_CODR, RS), write_of(PIOB_OER, D)};
}
std::vector<Access> operator+(std::vector<Access> a, const std::vector<Access>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SequenceCase {
    const char* name;
    std::function<void()> run;
    std::vector<Access> expected;
};
// A failure names the case, not the bytes of its std::function.
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

class BusCycle : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(BusCycle, IsOnlyTheseAccesses) {
    RecordingBus bus;
    bus.read_value = 0x1234;
    sim::FirmwareBusScope scope(bus);
    GetParam().run();
    EXPECT_EQ(bus.log(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    LcdBus, BusCycle,
    ::testing::Values(SequenceCase{"IndexWriteOfGram", [] { tftlcd_write_index_register(0x22); },
                                   index_write(0x22)},
                      SequenceCase{"CommandIndexData", [] { tftlcd_write_command(0x07, 0x0133); },
                                   index_write(0x07) + data_write(0x0133)},
                      SequenceCase{"OneWordTwice",
                                   [] {
                                       tftlcd_write_wdr(0xF800);
                                       tftlcd_write_wdr(0xF800);
                                   },
                                   data_write(0xF800) + data_write(0xF800)},
                      SequenceCase{"TwoDataReads",
                                   [] {
                                       tftlcd_read_rdr();
                                       tftlcd_read_rdr();
                                   },
                                   data_read(0x1234) + data_read(0x1234)}),
    CaseName());

TEST(LcdBusRead, ReturnsOnlyTheDataLinesOfPortB) {
    struct Case {
        uint32_t pdsr;
        int word;
    };
    for (const Case c :
         {Case{0xFFFF0000, 0x0000}, Case{0x5A5AC3C3, 0xC3C3}, Case{0xFFFF, 0xFFFF}}) {
        RecordingBus bus;
        bus.read_value = c.pdsr;
        sim::FirmwareBusScope scope(bus);
        EXPECT_EQ(tftlcd_read_rdr(), c.word) << std::hex << c.pdsr;
    }
}

} // namespace
} // namespace lcd_test
