// Watches the LCD bus pins of the virtual board like a logic analyser: every cycle that ends
// with CS rising, as the controller sees it, and the pixel writes those cycles make up.
#pragma once

#include "sim/board/board.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace lcd_test {

struct Cycle {
    enum class Kind { index, data, read } kind;
    uint16_t word; // on the data lines at the end of a write cycle; 0 for a read
    bool operator==(const Cycle&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cycle& cycle);

// The cycles of an index write and a data write.
std::vector<Cycle> command_cycles(uint16_t index, uint16_t value);

struct PixelWrite {
    int x, y;
    uint16_t color;
    bool operator==(const PixelWrite&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PixelWrite& pixel);

class BusCycleProbe final : public sim::PinListener {
  public:
    // Stays attached to the board's control port for the board's life.
    explicit BusCycleProbe(sim::Board& board);

    const std::vector<Cycle>& cycles() const { return cycles_; }
    void clear() { cycles_.clear(); }

    // Single-pixel GRAM writes: a data write to register 0x22 lands at the column and row
    // last written to the address counter (0x20, 0x21).
    std::vector<PixelWrite> pixel_writes() const;

    void pins_changed(uint32_t changed, uint32_t levels) override;

  private:
    sim::Board& board_;
    std::vector<Cycle> cycles_;
};

} // namespace lcd_test
