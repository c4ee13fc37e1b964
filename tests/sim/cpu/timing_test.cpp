// Cycle counts of instruction mixes against the ARM7TDMI timings worked out by hand: S, N and I
// cycles, taken and untaken branches, PC writes, and a flash wait state on every fetch and
// literal load once MC_FMR asks for one.
#include "program.h"
#include "sim/machine/machine.h"

#include <gtest/gtest.h>

namespace {

struct Mix {
    const char* routine;
    uint64_t cycles;          // no wait state
    uint64_t cycles_one_wait; // FWS 1
};

// Per routine, cycles (fetches + literal loads, each one more cycle with FWS 1):
constexpr Mix mixes[] = {
    // mov 1; 10 x (add 1, subs 1); bne 9 x 3 taken, 1 untaken; b 3          = 52 (52 + 0)
    {"alu_loop", 52, 104},
    // ldr 3; str 2; ldm of 4: 6; stm of 4: 5; literal ldr 3; b 3               = 22 (8 + 1)
    {"memory", 22, 31},
    // mul 1+2I 3; mla 4; umull 1+3I 4; add with register shift 2; b 3          = 16 (7 + 0)
    {"multiply", 16, 23},
    // push 3; bl 3; bx 3; adr 1; mov pc 3; pop of 2: 4; ldr pc from the pool 5 = 22 (15 + 1)
    {"pc_writes", 22, 38},
};

TEST(CycleCosts, MatchArm7tdmiWithAndWithoutWaitState) {
    sim::Machine emu(program("timing"));
    for (bool wait_state : {false, true}) {
        for (const Mix& mix : mixes) {
            SCOPED_TRACE(std::string(mix.routine) + (wait_state ? " with FWS 1" : ""));
            ASSERT_EQ(emu.run_to(mix.routine, 1).end, sim::RunResult::End::reached);
            const uint64_t start = emu.cycles();
            ASSERT_EQ(emu.run_to(std::string(mix.routine) + "_end", 1).end,
                      sim::RunResult::End::reached);
            EXPECT_EQ(emu.cycles() - start, wait_state ? mix.cycles_one_wait : mix.cycles);
        }
        EXPECT_EQ(emu.board().flash_wait_states(), wait_state ? 1u : 0u);
    }
}

TEST(CycleCosts, AreTheSameOnEveryRun) {
    auto run = [] {
        sim::Machine emu(program("timing"));
        emu.run_to("done", 1);
        return emu.cycles();
    };
    const uint64_t first = run();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(run(), first);
}

} // namespace
