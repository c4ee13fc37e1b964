// The running block's time line on the engine's registers: what the flags and registers at the
// block's end take back of its charge, and where each peripheral access of it falls.
#include "sim/cpu/block_timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sim {
namespace {

constexpr uint32_t at = 0x100000;
constexpr uint32_t cpsr_z = 1u << 30, supervisor = 0xD3;

// An engine for its registers only: the blocks here are never run.
std::unique_ptr<Engine> registers(uint32_t cpsr, uint32_t r4) {
    static const ElfImage nothing;
    auto engine = std::make_unique<Engine>(nothing);
    engine->set_reg(UC_ARM_REG_CPSR, cpsr);
    engine->set_reg(UC_ARM_REG_R4, r4);
    return engine;
}

CachedBlock cached(const std::vector<uint32_t>& words) {
    return {static_cast<uint32_t>(4 * words.size()), block_cost(words)};
}

TEST(BlockTimeline, TakesBackWhatTheFlagsAndRegistersTell) {
    constexpr uint32_t ldrne = 0x15901000; // ldrne r1, [r0]
    constexpr uint32_t mul = 0xE0020493;   // mul r2, r3, r4
    constexpr uint32_t bne_self = 0x1AFFFFFE;
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t cpsr, r4;
        uint32_t next; // offset of the block the engine goes to
        // cycles taken back from the charge, from the block's own cost
        uint32_t (*taken_back)(const BlockCost&, uint32_t r4);
    };
    const auto none = [](const BlockCost&, uint32_t) { return 0u; };
    const Case cases[] = {
        {"a load whose condition fails",
         {ldrne, mul},
         supervisor | cpsr_z,
         0x12345678,
         8,
         [](const BlockCost& c, uint32_t) { return uint32_t{c.insns[0].fail_saving}; }},
        {"a load whose condition passes", {ldrne, mul}, supervisor, 0x12345678, 8, none},
        {"a multiply by a small number",
         {mul, ldrne},
         supervisor,
         5,
         8,
         [](const BlockCost&, uint32_t r4) { return 4 - multiplier_cycles(r4, false); }},
        {"a branch that falls through",
         {mul, bne_self},
         supervisor | cpsr_z,
         0x12345678,
         8,
         [](const BlockCost& c, uint32_t) { return c.untaken_cycles; }},
        {"a branch taken", {mul, bne_self}, supervisor, 0x12345678, 4, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto engine = registers(c.cpsr, c.r4);
        const CachedBlock block = cached(c.words);
        BlockTimeline time(*engine);
        time.cycles = 100;
        time.registers_changed();
        time.enter(at, block, 0);
        time.registers_changed();
        time.settle(at + c.next);
        const uint32_t back = c.taken_back(block.cost, c.r4);
        EXPECT_EQ(time.cycles, 100 + block.cost.cycles - back);
        EXPECT_TRUE(time.settled());
    }
    EXPECT_GT(cached({ldrne, mul}).cost.insns[0].fail_saving, 0u) << "a case that tests nothing";
}

TEST(BlockTimeline, EachAccessFallsAtItsInstruction) {
    // str r1, [r0]; mov r2, #0; str r1, [r0]: two port stores two instructions apart.
    const auto engine = registers(supervisor, 0);
    const uint32_t port = 0xFFFFF430;
    engine->set_reg(UC_ARM_REG_R0, port);
    const CachedBlock block = cached({0xE5801000, 0xE3A02000, 0xE5801000});
    for (unsigned wait : {0u, 1u}) {
        SCOPED_TRACE(wait);
        BlockTimeline time(*engine);
        time.registers_changed();
        time.enter(at, block, wait);
        const Cycles first = time.access_time(port, true);
        EXPECT_EQ(time.access_pc(), at);
        const Cycles second = time.access_time(port, true);
        EXPECT_EQ(time.access_pc(), at + 8);
        const InsnTiming& t = block.cost.insns[2];
        // The second store's own cycle: its start in the block's time line, one cycle after its
        // fetch, behind the first access's bus cycles.
        EXPECT_EQ(second - first,
                  t.cycles_before + wait * t.fetches_before + BlockTimeline::peripheral_bus_cycles);
        EXPECT_EQ(time.cycles, block.cost.cycles + wait * block.cost.fetches +
                                   2 * BlockTimeline::peripheral_bus_cycles);
        EXPECT_EQ(time.at_instruction(at + 8),
                  second - 1 - wait + BlockTimeline::peripheral_bus_cycles)
            << "the time line at the instruction: before its fetch and its access, after the bus "
               "cycles of both accesses";
    }
}

constexpr uint32_t str_r1_r0 = 0xE5801000;   // str r1, [r0]
constexpr uint32_t str_r1_r2 = 0xE5821000;   // str r1, [r2]
constexpr uint32_t strne_r1_r0 = 0x15801000; // strne r1, [r0]
constexpr uint32_t mov_r0_r2 = 0xE1A00002;   // mov r0, r2
constexpr uint32_t mov_r3_r2 = 0xE1A03002;   // mov r3, r2
constexpr uint32_t port = 0xFFFFF430, ram = 0x200100;

TEST(BlockTimeline, PlacesAnAccessAtItsOwnInstruction) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t cpsr;
        uint32_t pc; // offset of the instruction the port store is placed at
    };
    const Case cases[] = {
        {"the next store", {str_r1_r0}, supervisor, 0},
        {"after a store to RAM", {str_r1_r2, str_r1_r0}, supervisor, 4},
        {"after a conditional store not made", {strne_r1_r0, str_r1_r0}, supervisor | cpsr_z, 4},
        {"a conditional store made", {strne_r1_r0, str_r1_r0}, supervisor, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto engine = registers(c.cpsr, 0);
        engine->set_reg(UC_ARM_REG_R0, port);
        engine->set_reg(UC_ARM_REG_R2, ram);
        const CachedBlock block = cached(c.words);
        BlockTimeline time(*engine);
        time.registers_changed();
        time.enter(at, block, 0);
        time.access_time(port, true);
        EXPECT_EQ(time.access_pc(), at + c.pc);
    }
}

// A register read at one block's access is asked of the engine again in a later block only if
// a block in between may have written it.
TEST(BlockTimeline, RereadsARegisterABlockMayWrite) {
    struct Case {
        const char* what;
        uint32_t first; // the second block's first instruction, before its port store
        uint32_t r0;    // r0 when the second block's store is made
        uint32_t pc;    // the offset in the second block the store is placed at
    };
    const Case cases[] = {
        {"a block that writes the base", mov_r0_r2, port + 4, 4},
        {"a block that leaves it", mov_r3_r2, port, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto engine = registers(supervisor, 0);
        engine->set_reg(UC_ARM_REG_R0, port);
        const CachedBlock first = cached({str_r1_r0}), second = cached({c.first, str_r1_r0});
        constexpr uint32_t second_at = at + 0x40;
        BlockTimeline time(*engine);
        time.registers_changed();
        time.enter(at, first, 0);
        time.access_time(port, true);
        time.block_ran();
        time.settle(second_at);
        engine->set_reg(UC_ARM_REG_R0, c.r0); // what the second block's first instruction did
        time.block_ran();
        time.enter(second_at, second, 0);
        time.access_time(c.r0, true);
        EXPECT_EQ(time.access_pc(), second_at + c.pc);
    }
}

} // namespace
} // namespace sim
