// The debug unit: the UART's registers handed to the USART model at the same offsets, the
// identification answered here.
#include "dbgu.h"

#include "board/regs/pdc.h"

#include <array>

namespace sim {

namespace {

namespace own {
constexpr uint32_t register_base = DBGU_BASE;
constexpr Register rows[] = {DBGU_REGISTERS(SIM_REGISTER)};
} // namespace own
namespace dma {
constexpr uint32_t register_base = 0; // PERIPH_ names are offsets already
constexpr Register rows[] = {PDC_REGISTERS(SIM_REGISTER)};
} // namespace dma

constexpr auto make_table() {
    std::array<Register, std::size(own::rows) + std::size(dma::rows)> table{};
    size_t i = 0;
    for (const Register& r : own::rows)
        table[i++] = r;
    for (const Register& r : dma::rows)
        table[i++] = r;
    return table;
}
constexpr auto register_table = make_table();
constexpr uint32_t register_base = DBGU_BASE;

} // namespace

Dbgu::Dbgu(DeviceContext& context, Pio& port)
    : Device(register_table, register_base), uart_(context, "DBGU", port, PA_DRXD, PA_DTXD) {
    uart_.set_clock(true); // part of the system controller: clocked whenever the chip runs
}

void Dbgu::reset() {
    reset_registers();
    uart_.reset();
}

// The identification and DBGU_FNR only store; the rest is the UART's and its DMA channels'.
bool Dbgu::own(uint32_t offset) {
    const uint32_t name = register_base + offset;
    return name == DBGU_CIDR || name == DBGU_EXID || name == DBGU_FNR;
}

uint32_t Dbgu::read(uint32_t offset) {
    return own(offset) ? Device::read(offset) : uart_.read32(offset);
}

void Dbgu::write(uint32_t offset, uint32_t value) {
    if (own(offset)) return Device::write(offset, value);
    uart_.write32(offset, value);
}

} // namespace sim
