// The values of one model's registers, a word each, made from its register table and reset
// from the table's rows in one pass: a register that only stores reads what was last written
// or its reset value without a line of the model's own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

struct Register;

class StoredRegisters {
  public:
    // table: the model's, which must outlive it; base: what the table's names are less
    // (SIM_REGISTER's register_base: the peripheral's base, or 0 where the names are offsets).
    StoredRegisters(std::span<const Register> table, uint32_t base);

    // Every register at its row's reset value, each word of a bank alike.
    void reset();

    // Register `name` (its header's constant, an address or an offset as the table's are).
    uint32_t& operator[](uint32_t name) { return words_[(name - base_) / 4]; }
    uint32_t operator[](uint32_t name) const { return words_[(name - base_) / 4]; }
    // The register at `offset` from the peripheral's base.
    uint32_t& at_offset(uint32_t offset) { return words_[offset / 4]; }

  private:
    std::span<const Register> table_;
    uint32_t base_;
    std::vector<uint32_t> words_; // by word offset
};

} // namespace sim
