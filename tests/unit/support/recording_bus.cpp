// The recording bus of the firmware modules' host tests.
#include "recording_bus.h"

#include "board/AT91SAM7X256.h"
#include "sim/core/device.h"

// Answers register reads and logs accesses in call order. script and receive fill one queue per
// address; read32 gets its value from answer, which uses up those queues, and then logs it.
std::ostream& operator<<(std::ostream& out, const Access& access) {
    return out << (access.kind == Access::Kind::read ? "read " : "write ")
               << sim::hex32(access.addr) << " = " << sim::hex32(access.value);
}

void RecordingBus::script(uint32_t addr, std::initializer_list<uint32_t> values) {
    auto& queue = scripted_[addr];
    queue.insert(queue.end(), values);
}

void RecordingBus::receive(uint32_t base, std::string_view bytes) {
    for (const char byte : bytes) {
        script(base + US_CSR, {US_CSR_RXRDY});
        // The cast stops sign extension where char is signed: byte 0xE9 is queued as 0x000000E9,
        // not 0xFFFFFFE9.
        script(base + US_RHR, {static_cast<uint8_t>(byte)});
    }
}

uint32_t RecordingBus::answer(uint32_t addr) {
    // A bus behind takes precedence, leaving scripted values and read_value unused.
    if (behind_ != nullptr) return behind_->read32(addr);
    auto found = scripted_.find(addr);
    // A drained queue stays in the map, so it must be checked for emptiness before front().
    if (found != scripted_.end() && !found->second.empty()) {
        const uint32_t value = found->second.front();
        found->second.pop_front();
        return value;
    }
    // Tests whether a value is set, so a read_value of 0 is still returned.
    if (read_value) return *read_value;
    throw sim::SimError("read of " + sim::hex32(addr) + " with no value scripted");
}

uint32_t RecordingBus::read32(uint32_t addr) {
    const uint32_t value = answer(addr);
    log_.push_back(read_of(addr, value));
    return value;
}

void RecordingBus::write32(uint32_t addr, uint32_t value) {
    log_.push_back(write_of(addr, value));
    if (behind_ != nullptr) behind_->write32(addr, value);
}

std::vector<uint32_t> RecordingBus::values_written_to(uint32_t addr) const {
    std::vector<uint32_t> values;
    for (const Access& access : log_)
        if (access.kind == Access::Kind::write && access.addr == addr)
            values.push_back(access.value);
    return values;
}
