// Bus cycle probe on the LCD pins of the virtual board.
#include "bus_cycle_probe.h"

namespace lcd_test {

namespace {
constexpr uint32_t rst = sim::Board::lcd_control_pins.rst, rs = sim::Board::lcd_control_pins.rs,
                   cs = sim::Board::lcd_control_pins.cs, wr = sim::Board::lcd_control_pins.wr,
                   rd = sim::Board::lcd_control_pins.rd;
} // namespace

std::ostream& operator<<(std::ostream& out, const Cycle& cycle) {
    static const char* const kinds[] = {"index", "data", "read"};
    return out << kinds[static_cast<int>(cycle.kind)] << " " << std::hex << std::showbase
               << cycle.word << std::dec;
}

std::ostream& operator<<(std::ostream& out, const PixelWrite& pixel) {
    return out << "(" << pixel.x << ", " << pixel.y << ") = " << std::hex << std::showbase
               << pixel.color << std::dec;
}

std::vector<Cycle> command_cycles(uint16_t index, uint16_t value) {
    return {{Cycle::Kind::index, index}, {Cycle::Kind::data, value}};
}

BusCycleProbe::BusCycleProbe(sim::Board& board) : board_(board) {
    board.pioa().add_listener(*this, cs);
}

void BusCycleProbe::pins_changed(uint32_t changed, uint32_t levels) {
    // A CS edge that comes with RST rising ends no cycle: the controller was held in reset.
    const bool cs_rose = (changed & cs) && (levels & cs);
    if (!cs_rose || !(levels & rst) || (changed & rst)) return;
    if (!(levels & rd))
        cycles_.push_back({Cycle::Kind::read, 0});
    else if (!(levels & wr))
        cycles_.push_back({levels & rs ? Cycle::Kind::data : Cycle::Kind::index,
                           static_cast<uint16_t>(board_.piob().levels() & 0xFFFF)});
}

std::vector<PixelWrite> BusCycleProbe::pixel_writes() const {
    std::vector<PixelWrite> pixels;
    uint16_t selected = 0;
    int x = 0, y = 0;
    for (const Cycle& cycle : cycles_) {
        if (cycle.kind == Cycle::Kind::index) selected = cycle.word;
        if (cycle.kind != Cycle::Kind::data) continue;
        if (selected == 0x20) x = cycle.word;
        if (selected == 0x21) y = cycle.word;
        if (selected == 0x22) pixels.push_back({x, y, cycle.word});
    }
    return pixels;
}

} // namespace lcd_test
