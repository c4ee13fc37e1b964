// The board's time caught up with the CPU's count.
#include "sim/cpu/board_sync.h"

#include <exception>

namespace sim {

void BoardSync::catch_up() {
    try {
        board_.scheduler().advance_to(time_.cycles);
        if (const unsigned taken = dma_.take_cycles()) time_.add_extra(taken);
    } catch (const std::exception& e) {
        faults_.device(e.what());
    }
}

// The events due by now run here, before the block, as they run before a peripheral access:
// the engine stops only for what the run loop must see (the slice's end, a fault, a halt, a new
// master clock). A restart of the engine costs more than most events, and a character on the
// receive line is several of them. The block before is settled and this one not entered, as
// where the loop runs them, so a debugger's stops and steps find the same board.
bool BoardSync::run_due_events() {
    if (time_.cycles >= slice_.end) return false;
    catch_up();
    after_access();
    return !stop_.stopped();
}

} // namespace sim
