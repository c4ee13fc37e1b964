// The block cost cache over the engine's memories: one entry for both flash views, a new cost
// for the same address with another size, and costs gone once the code there is rewritten.
#include "program.h"
#include "sim/cpu/block_costs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sim {
namespace {

TEST(BlockCosts, CostsWhatTheMemoryHoldsNowForEachSize) {
    const ElfImage image = ElfImage::load(program("timing"));
    Engine engine(image);
    BlockCosts costs;
    constexpr uint32_t flash = memory_map::flash_base, ram = memory_map::ram_base;
    const CachedBlock& one = costs.at(flash, 4, engine);
    EXPECT_EQ(&costs.at(memory_map::flash_alias_base, 4, engine), &one) << "both views";
    EXPECT_EQ(one.size, 4u);
    EXPECT_EQ(one.cost.insns.size(), 1u);
    EXPECT_EQ(costs.at(flash, 8, engine).cost.insns.size(), 2u) << "another size, costed again";

    // RAM: a multiply, then the same words rewritten as a load (more cycles, a read).
    constexpr uint32_t mul = 0xE0020493, ldr = 0xE5901000;
    std::memcpy(engine.host_pointer(ram, 4), &mul, 4);
    const uint32_t mul_cycles = costs.at(ram, 4, engine).cost.cycles;
    std::memcpy(engine.host_pointer(ram, 4), &ldr, 4);
    EXPECT_EQ(costs.at(ram, 4, engine).cost.cycles, mul_cycles) << "kept until forgotten";
    costs.forget(ram);
    EXPECT_EQ(costs.at(ram, 4, engine).cost.cycles, block_cost(std::vector<uint32_t>{ldr}).cycles);
    EXPECT_NE(block_cost(std::vector<uint32_t>{ldr}).cycles, mul_cycles)
        << "a case that tests nothing";
}

// What a block may change decides which registers the cycle model keeps from one block to the
// next: a register field, the flags, and with a mode change every register (the banked ones).
TEST(BlockCosts, TellsWhichRegistersABlockMayChange) {
    struct Case {
        const char* what;
        uint32_t insn;
        uint32_t may_change;
    };
    constexpr uint32_t r0 = 1, r2 = 4, r3 = 8, lr = 1u << 14;
    const Case cases[] = {
        {"mov r0, r2", 0xE1A00002, r0},
        {"movs r0, r2", 0xE1B00002, r0 | cpsr_bit},
        {"ldmia r1, {r2, r3}", 0xE891000C, r2 | r3},
        {"bl .: the link register", 0xEBFFFFFE, lr},
        {"msr cpsr_f, r4: the flags alone", 0xE128F004, cpsr_bit},
        {"msr cpsr_c, r4: a mode change", 0xE121F004, cpsr_bit | 0xFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(block_cost(std::vector<uint32_t>{c.insn}).may_change, c.may_change);
    }
    EXPECT_EQ(BlockCost{}.may_change, ~0u) << "a block not decoded (Thumb code): any";
}

} // namespace
} // namespace sim
