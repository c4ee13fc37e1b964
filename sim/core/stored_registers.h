// The values of one model's registers, a word each, made from its register table and reset
// from the table's rows in one pass: a register that only stores reads what was last written
// or its reset value without a line of the model's own.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace sim {

struct Register;

class StoredRegisters {
  public:
    // The words a model's registers span from its base: the largest peripheral window's
    // registers and its DMA channels'. Held in place, so that a port store reaches its word
    // as directly as a member of the model (the PIO's latches take millions a screen).
    static constexpr uint32_t max_words = 128;

    // table: the model's, which must outlive it and lie within max_words; base: what the
    // table's names are less (SIM_REGISTER's register_base: the peripheral's base, or 0 where
    // the names are offsets). Throws SimError for a table beyond max_words.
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
    std::array<uint32_t, max_words> words_{}; // by word offset
};

} // namespace sim
