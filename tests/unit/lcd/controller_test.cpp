// Controller set-up and GRAM access on the virtual board's LCD controller: the start-up
// sequence and its waits, the two paints, and clamped single-pixel writes and reads.
#include "lcd_fixture.h"
#include "recording_delay.h"
#include "tests/unit/support/recording_bus.h"

#include "board/AT91SAM7X256.h"
#include "lcd/tftlcd_functions.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace lcd_test {
namespace {

struct Register {
    uint16_t index, value;
};

// The controller's power-up register writes, in order.
constexpr Register power_up[] = {
    {0xE3, 0x3008}, {0xE7, 0x0012}, {0xEF, 0x1231}, {0x00, 0x0001}, {0x01, 0x0100}, {0x02, 0x0700},
    {0x03, 0x0030}, {0x04, 0x0000}, {0x08, 0x0202}, {0x09, 0x0000}, {0x0A, 0x0000}, {0x0C, 0x0000},
    {0x0D, 0x0000}, {0x0F, 0x0000}, {0x10, 0x0000}, {0x11, 0x0007}, {0x12, 0x0000}, {0x13, 0x0000},
    {0x10, 0x1690}, {0x11, 0x0227}, {0x12, 0x001A}, {0x13, 0x1800}, {0x29, 0x002A}, {0x20, 0x0000},
    {0x21, 0x0000}, {0x30, 0x0007}, {0x31, 0x0605}, {0x32, 0x0106}, {0x35, 0x0206}, {0x36, 0x0808},
    {0x37, 0x0007}, {0x38, 0x0201}, {0x39, 0x0007}, {0x3C, 0x0602}, {0x3D, 0x0808}, {0x50, 0x0000},
    {0x51, 0x00EF}, {0x52, 0x0000}, {0x53, 0x013F}, {0x60, 0xA700}, {0x61, 0x0001}, {0x6A, 0x0000},
    {0x80, 0x0000}, {0x81, 0x0000}, {0x82, 0x0000}, {0x83, 0x0000}, {0x84, 0x0000}, {0x85, 0x0000},
    {0x90, 0x0010}, {0x92, 0x0000}, {0x93, 0x0003}, {0x95, 0x0110}, {0x97, 0x0000}, {0x98, 0x0000},
    {0x07, 0x0133},
};

// The cycles of a window set-up followed by the index write of GRAM data.
std::vector<Cycle> window_cycles(uint16_t x0, uint16_t x1, uint16_t cx, uint16_t y0, uint16_t y1,
                                 uint16_t cy) {
    std::vector<Cycle> cycles;
    for (const Register r : {Register{0x50, x0}, Register{0x51, x1}, Register{0x20, cx},
                             Register{0x52, y0}, Register{0x53, y1}, Register{0x21, cy}})
        for (const Cycle& c : command_cycles(r.index, r.value))
            cycles.push_back(c);
    cycles.push_back({Cycle::Kind::index, 0x22});
    return cycles;
}

std::vector<Cycle> stream(std::vector<Cycle> cycles, int words, uint16_t word) {
    cycles.insert(cycles.end(), words, Cycle{Cycle::Kind::data, word});
    return cycles;
}

TEST(TftlcdInit, SetsUpResetsPowersUpAndPaintsWhite) {
    sim::HostBoard host;
    BusCycleProbe probe(host.models());
    RecordingBus bus(&host);
    sim::FirmwareBusScope scope(bus);
    struct Wait {
        unsigned long ms;
        size_t port_accesses; // before the wait
        size_t bus_cycles;
        bool operator==(const Wait&) const = default;
    };
    std::vector<Wait> waits;
    on_delay_ms = [&](unsigned long ms) {
        waits.push_back({ms, bus.log().size(), probe.cycles().size()});
    };
    tftlcd_init();
    on_delay_ms = nullptr;

    const std::vector<Access> port_set_up = {
        write_of(PMC_PCER, 0x0000000C),  write_of(PIOB_PER, 0xFFFF),
        write_of(PIOB_OER, 0xFFFF),      write_of(PIOB_PUER, 0xFFFF),
        write_of(PIOA_PER, 0x7C000000),  write_of(PIOA_OER, 0x7C000000),
        write_of(PIOA_PUDR, 0x7C000000), write_of(PIOA_SODR, 0x54000000),
        write_of(PIOA_CODR, 0x20000000), write_of(PIOA_CODR, 0x04000000),
        write_of(PIOA_SODR, 0x04000000)};
    ASSERT_GE(bus.log().size(), port_set_up.size());
    EXPECT_EQ(std::vector<Access>(bus.log().begin(), bus.log().begin() + 11), port_set_up);

    // The reset pulse waits after the 10th and 11th port write; the power circuits after the
    // register writes number 4, 18, 20, 21 and 23 (two bus cycles each).
    auto after_register = [](size_t n) { return Wait{0, 0, 2 * n}; };
    const std::vector<Wait> expected = {
        {50, 10, 0},
        {50, 11, 0},
        {50, 0, after_register(4).bus_cycles},
        {200, 0, after_register(18).bus_cycles},
        {50, 0, after_register(20).bus_cycles},
        {50, 0, after_register(21).bus_cycles},
        {50, 0, after_register(23).bus_cycles},
    };
    ASSERT_EQ(waits.size(), expected.size());
    for (size_t i = 0; i < waits.size(); i++) {
        EXPECT_EQ(waits[i].ms, expected[i].ms) << "wait " << i;
        EXPECT_EQ(waits[i].bus_cycles, expected[i].bus_cycles) << "wait " << i;
        if (i < 2) {
            EXPECT_EQ(waits[i].port_accesses, expected[i].port_accesses) << "wait " << i;
        }
    }
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0ul,
                              [](unsigned long sum, const Wait& w) { return sum + w.ms; }),
              500ul);

    std::vector<Cycle> cycles;
    for (const Register r : power_up)
        for (const Cycle& c : command_cycles(r.index, r.value))
            cycles.push_back(c);
    const std::vector<Cycle> clear = stream(window_cycles(0, 239, 0, 0, 319, 319), 76800, 0xFFFF);
    cycles.insert(cycles.end(), clear.begin(), clear.end());
    EXPECT_EQ(probe.cycles(), cycles);

    const sim::LcdController& lcd = host.models().lcd();
    for (const Register r : {Register{0x50, 0}, Register{0x51, 239}, Register{0x52, 0},
                             Register{0x53, 319}, Register{0x07, 0x0133}})
        EXPECT_EQ(lcd.reg(static_cast<uint8_t>(r.index)), r.value) << std::hex << r.index;
    int not_white = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            not_white += lcd.shown(x, y) != 0xFFFF;
    EXPECT_EQ(not_white, 0);
}

using GramAccess = LcdOnBoard;

TEST_F(GramAccess, ClearWrites76800WhiteWordsFromX0Y319) {
    paint_pattern();
    tftlcd_clear();
    EXPECT_EQ(probe.cycles(), stream(window_cycles(0, 239, 0, 0, 319, 319), 76800, 0xFFFF));
    EXPECT_EQ(pixels_not(0xFFFF), 0);
}

TEST_F(GramAccess, FillPaintsColumns0To210OfRows0To155Only) {
    constexpr uint16_t blue = 0x001F;
    tftlcd_fill(blue);
    EXPECT_EQ(probe.cycles(), stream(window_cycles(0, 210, 0, 0, 155, 0), 32916, blue));
    struct Edge {
        int x, y;
        uint16_t color;
    };
    for (const Edge e : {Edge{0, 0, blue}, Edge{210, 0, blue}, Edge{0, 155, blue},
                         Edge{210, 155, blue}, Edge{211, 0, 0xFFFF}, Edge{0, 156, 0xFFFF},
                         Edge{211, 155, 0xFFFF}, Edge{210, 156, 0xFFFF}})
        EXPECT_EQ(gram(e.x, e.y), e.color) << "(" << e.x << ", " << e.y << ")";
    EXPECT_EQ(pixels_not(0xFFFF), 211 * 156);
}

TEST_F(GramAccess, PictureStreamsFromTopLeftAlongRows) {
    tftlcd_write_pixel(100, 100, 0x1234); // leaves the counter elsewhere
    init_lcd_for_picture();
    tftlcd_write_wdr(0x07E0);
    tftlcd_write_wdr(0x07E0);
    EXPECT_EQ(gram(0, 0), 0x07E0);
    EXPECT_EQ(gram(1, 0), 0x07E0);
    EXPECT_EQ(pixels_not(0xFFFF), 3);
}

struct Clamp {
    int x, y;       // as passed
    int on_x, on_y; // the pixel it lands on
};

const Clamp clamps[] = {
    {-5, 400, 0, 319}, {240, 0, 239, 0}, {239, 319, 239, 319}, {-1, -1, 0, 0}, {17, 33, 17, 33},
};

TEST_F(GramAccess, PixelWritesLandOnTheNearestScreenPixel) {
    for (const Clamp c : clamps) {
        tftlcd_clear();
        probe.clear();
        tftlcd_write_pixel(c.x, c.y, 0xF800);
        EXPECT_EQ(gram(c.on_x, c.on_y), 0xF800) << c.x << ", " << c.y;
        EXPECT_EQ(pixels_not(0xFFFF), 1) << c.x << ", " << c.y;
        const std::vector<PixelWrite> one = {{c.on_x, c.on_y, 0xF800}};
        EXPECT_EQ(probe.pixel_writes(), one);
        // A one-pixel window: both window ends on the pixel.
        EXPECT_EQ(lcd().reg(0x50), c.on_x);
        EXPECT_EQ(lcd().reg(0x51), c.on_x);
        EXPECT_EQ(lcd().reg(0x52), c.on_y);
        EXPECT_EQ(lcd().reg(0x53), c.on_y);
    }
}

TEST_F(GramAccess, PixelReadsClampAndSkipTheDummy) {
    paint_pattern();
    for (const Clamp c : clamps) {
        EXPECT_EQ(tftlcd_read_pixel(c.x, c.y), pattern(c.on_x, c.on_y)) << c.x << ", " << c.y;
        // The word read back is written back unchanged by the console's transparent mode.
        tftlcd_write_pixel(c.x, c.y, tftlcd_read_pixel(c.x, c.y));
        EXPECT_EQ(gram(c.on_x, c.on_y), pattern(c.on_x, c.on_y));
    }
}

} // namespace
} // namespace lcd_test
