// The driver's pixel write in the virtual board's pin trace: the LCD's pins of one
// tftlcd_write_pixel, decoded by sigrok-cli, are the bus cycles the driver's tests expect,
// and GTKWave reads the data bus written as one 16-bit vector.
#include "lcd/tftlcd_functions.h"
#include "sim/core/firmware_bus.h"
#include "sim/host/host_board.h"
#include "sim/pin_trace/pin_trace.h"
#include "tests/sim/support/sigrok_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace lcd_test {
namespace {

using sim::test::run;

const std::string trace_dir = TRACE_DIR;

// The firmware's register accesses reach the board a few master-clock cycles apart, as the
// core's port stores do (on the host board alone they would all fall on one cycle).
class SpacedBus final : public sim::BusPort {
  public:
    explicit SpacedBus(sim::HostBoard& host) : host_(host) {}
    uint32_t read32(uint32_t addr) override {
        step();
        return host_.read32(addr);
    }
    void write32(uint32_t addr, uint32_t value) override {
        step();
        host_.write32(addr, value);
    }

  private:
    static constexpr sim::Cycles cycles_per_access = 4;
    void step() {
        sim::Scheduler& s = host_.models().scheduler();
        s.advance_to(s.now() + cycles_per_access);
    }
    sim::HostBoard& host_;
};

struct BusCycle {
    unsigned rs, word;
    bool operator==(const BusCycle&) const = default;
};

void PrintTo(const BusCycle& c, std::ostream* os) {
    *os << (c.rs ? "data 0x" : "index 0x") << std::hex << c.word;
}

// The window of one pixel (x0 = x1 = x, y0 = y1 = y), then the pixel in GRAM: each register
// an index cycle (RS low) and a data cycle (RS high).
std::vector<BusCycle> pixel_write_cycles(unsigned x, unsigned y, unsigned color) {
    std::vector<BusCycle> cycles;
    const unsigned registers[][2] = {{0x50, x}, {0x51, x}, {0x20, x},
                                     {0x52, y}, {0x53, y}, {0x21, y}};
    for (const auto& r : registers) {
        cycles.push_back({0, r[0]});
        cycles.push_back({1, r[1]});
    }
    cycles.push_back({0, 0x22});
    cycles.push_back({1, color});
    return cycles;
}

std::vector<std::string> wires(int from, int count) {
    std::vector<std::string> names;
    for (int i = from; i < from + count; ++i)
        names.push_back("D" + std::to_string(i));
    return names;
}

// tftlcd_write_pixel(x, y, color) traced from an initialised controller; a second pixel
// write after it gives sigrok the clock edge that closes the first one's last item.
void trace_pixel_write(const std::string& path, sim::trace::BusStyle buses, int x, int y,
                       int color) {
    sim::HostBoard host;
    {
        sim::FirmwareBusScope direct(host);
        tftlcd_init();
    }
    SpacedBus spaced(host);
    sim::FirmwareBusScope scope(spaced);
    std::ofstream file(path);
    // From now on: sigrok's samples start at the trace's first time stamp.
    const sim::trace::TimeWindow from_now{
        static_cast<sim::trace::Nanoseconds>(std::llround(host.models().seconds() * 1e9))};
    sim::PinTrace trace(host.models(), file, from_now, buses, sim::TracedPins::all);
    tftlcd_write_pixel(x, y, color);
    tftlcd_write_pixel(0, 0, 0);
    trace.finish();
}

TEST(PixelWriteTrace, ShowsTheDriversBusCyclesToSigrok) {
    const std::string vcd = trace_dir + "/pixel-write.vcd";
    trace_pixel_write(vcd, sim::trace::BusStyle::wires, 100, 200, 0xF81F);
    // The parallel decoder takes up to eight lines: RS, then each half of the bus.
    const auto rs = sim::test::sigrok_parallel_items(vcd, "CS", {"RS"});
    const auto low = sim::test::sigrok_parallel_items(vcd, "CS", wires(0, 8));
    const auto high = sim::test::sigrok_parallel_items(vcd, "CS", wires(8, 8));
    const std::vector<BusCycle> expected = pixel_write_cycles(100, 200, 0xF81F);
    ASSERT_GE(rs.size(), expected.size());
    ASSERT_EQ(low.size(), rs.size());
    ASSERT_EQ(high.size(), rs.size());
    std::vector<BusCycle> cycles;
    for (size_t i = 0; i < expected.size(); ++i)
        cycles.push_back({rs[i], high[i] << 8 | low[i]});
    EXPECT_EQ(cycles, expected);
}

TEST(PixelWriteTrace, KeepsD16BitsWideInGtkwave) {
    if (run("command -v vcd2fst").empty()) GTEST_SKIP() << "GTKWave's vcd2fst is not installed";
    const std::string vcd = trace_dir + "/pixel-write-vector.vcd";
    const std::string fst = trace_dir + "/pixel-write-vector.fst";
    trace_pixel_write(vcd, sim::trace::BusStyle::vector, 100, 200, 0xF81F);
    run("vcd2fst " + vcd + " " + fst);
    // Through GTKWave's own reader and writer, every bus value written out in binary: the
    // pixel's colour and the window's x and y go over the bus as whole words.
    const std::string back = run("fst2vcd " + fst);
    EXPECT_NE(back.find("$var wire 16 "), std::string::npos) << back;
    for (unsigned word : {0xF81Fu, 100u, 200u}) {
        std::string bits = "b";
        for (int bit = 15; bit >= 0; --bit)
            bits += (word >> bit) & 1 ? '1' : '0';
        EXPECT_NE(back.find(bits + " "), std::string::npos) << bits;
    }
}

} // namespace
} // namespace lcd_test
