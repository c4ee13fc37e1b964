// Recording register bus for the LCD driver's tests.
#include "recording_bus.h"

#include <iomanip>

namespace lcd_test {

// Records register accesses in call order and passes them on when a bus sits behind; without one,
// reads yield read_value and writes are only recorded.
std::ostream& operator<<(std::ostream& out, const Access& access) {
    return out << (access.kind == Access::Kind::write ? "write " : "read ") << std::hex
               << std::showbase << access.addr << " = " << access.value << std::dec;
}

Access write_of(uint32_t addr, uint32_t value) {
    return {Access::Kind::write, addr, value};
}
Access read_of(uint32_t addr, uint32_t value) {
    return {Access::Kind::read, addr, value};
}

uint32_t RecordingBus::read32(uint32_t addr) {
    const uint32_t value = behind_ != nullptr ? behind_->read32(addr) : read_value;
    accesses_.push_back(read_of(addr, value));
    return value;
}

void RecordingBus::write32(uint32_t addr, uint32_t value) {
    // Recorded before forwarding, so a write that throws further down is still in the list; a read
    // is recorded only once its value is known.
    accesses_.push_back(write_of(addr, value));
    if (behind_ != nullptr) behind_->write32(addr, value);
}

} // namespace lcd_test
