// A model's stored registers: their words laid out by the table and reset from its rows.
#include "stored_registers.h"

#include "device.h"

#include <algorithm>

namespace sim {

StoredRegisters::StoredRegisters(std::span<const Register> table, uint32_t base)
    : table_(table), base_(base) {
    for (const Register& r : table)
        if (words_.size() < r.offset / 4 + r.count) words_.resize(r.offset / 4 + r.count, 0);
    reset();
}

void StoredRegisters::reset() {
    for (const Register& r : table_)
        std::fill_n(words_.begin() + r.offset / 4, r.count, r.reset);
}

} // namespace sim
