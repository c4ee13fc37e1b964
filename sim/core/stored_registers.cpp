// A model's stored registers: their words laid out by the table and reset from its rows.
#include "stored_registers.h"

#include "device.h"

#include <algorithm>
#include <string>

namespace sim {

StoredRegisters::StoredRegisters(std::span<const Register> table, uint32_t base)
    : table_(table), base_(base) {
    for (const Register& r : table)
        if (r.offset / 4 + r.count > max_words)
            throw SimError(std::string("register ") + r.name + " lies beyond the " +
                           std::to_string(max_words) + " words a model's registers may span");
    reset();
}

void StoredRegisters::reset() {
    for (const Register& r : table_)
        std::fill_n(words_.begin() + r.offset / 4, r.count, r.reset);
}

} // namespace sim
