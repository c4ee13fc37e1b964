// Cycle counts of instruction mixes against the ARM7TDMI timings worked out by hand: S, N and I
// cycles, taken and untaken branches, PC writes, failed conditions, multipliers, peripheral
// bus cycles, and a flash wait state on every fetch and flash data read once MC_FMR asks for
// one.
#include "program.h"
#include "sim/machine/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <vector>

namespace {

struct Mix {
    const char* routine;
    uint64_t cycles;          // no wait state
    uint64_t cycles_one_wait; // FWS 1
};

// Records the cycle of every change of PA0.
struct EdgeTimes {
    explicit EdgeTimes(sim::Machine& m) {
        m.watch_pins(sim::PinPort::a, 1u,
                     [this](uint32_t, uint64_t cycle) { cycles.push_back(cycle); });
    }
    EdgeTimes(const EdgeTimes&) = delete;
    EdgeTimes& operator=(const EdgeTimes&) = delete;
    std::vector<uint64_t> cycles;
};

// Per routine, cycles (fetches + flash data reads, each one more cycle with FWS 1):
constexpr Mix mixes[] = {
    // mov 1; 10 x (add 1, subs 1); bne 9 x 3 taken, 1 untaken; b 3          = 52 (52 + 0)
    {"alu_loop", 52, 104},
    // ldr 3; str 2; ldm of 4: 6; stm of 4: 5; literal ldr 3; b 3               = 22 (8 + 1)
    {"memory", 22, 31},
    // mov 1, mov 1, literal ldr 3, b 3; mul m=1 2; mla m=1 3; umull m=3 5; mvn 1;
    // smull m=1 3; umull m=4 6; add with register shift 2; b 3              = 33 (16 + 1)
    {"multiply", 33, 50},
    // push 3; bl 3; bx 3; adr 1; mov pc 3; pop of 2: 4; ldr pc from the pool 5 = 22 (15 + 1)
    {"pc_writes", 22, 38},
    // literal ldr 3, cmp 1, b 3; ldreq 1; ldmeq 1; ldrne 3; cmp 1; streq to the port 2 + 1
    // bus; ldmne 1; cmp 1; stmeq 1; ldrne 3; cmp 1; ldreq 1; tst 1; ldmne 1; b 3 (each
    // failed condition 1S, known from the flags at the entry, a port store, the end, or a
    // compare of known registers)                                            = 29 (21 + 1)
    {"conditional", 29, 51},
    // literal ldr 3; mov 1; port str 2 + 1; 3 x mov 1; port str 2 + 1; port ldr 3 + 1;
    // RAM str 2; RAM ldr 3; b 3                                             = 25 (13 + 1)
    {"peripheral", 25, 39},
    // literal ldr 3; ldrb from the flash 3; ldm of 2 from the flash 4; b 3    = 13 (6 + 4)
    {"flash_read", 13, 23},
};

TEST(CycleCosts, MatchArm7tdmiWithAndWithoutWaitState) {
    sim::Machine machine(program("timing"));
    for (bool wait_state : {false, true}) {
        for (const Mix& mix : mixes) {
            SCOPED_TRACE(std::string(mix.routine) + (wait_state ? " with FWS 1" : ""));
            ASSERT_EQ(machine.run_to(mix.routine, 1).end, sim::RunResult::End::reached);
            const uint64_t start = machine.cycles();
            ASSERT_EQ(machine.run_to(std::string(mix.routine) + "_end", 1).end,
                      sim::RunResult::End::reached);
            EXPECT_EQ(machine.cycles() - start, wait_state ? mix.cycles_one_wait : mix.cycles);
        }
        EXPECT_EQ(machine.flash_wait_states(), wait_state ? 1u : 0u);
    }
}

// The port stores of `peripheral` reach the pins at their own cycles inside the block: the
// first store's bus cycles, the second store's own cycle and the three moves between them,
// and with FWS 1 the wait states of the four fetches in between.
TEST(CycleCosts, PlaceEachPortStoreAtItsCycleInItsBlock) {
    sim::Machine machine(program("timing"));
    EdgeTimes edges(machine);
    for (uint64_t apart : {6u, 10u}) {
        ASSERT_EQ(machine.run_to("peripheral", 1).end, sim::RunResult::End::reached);
        edges.cycles.clear();
        ASSERT_EQ(machine.run_to("peripheral_end", 1).end, sim::RunResult::End::reached);
        ASSERT_EQ(edges.cycles.size(), 2u);
        EXPECT_EQ(edges.cycles[1] - edges.cycles[0], apart);
    }
}

// 47.9232 MHz needs one flash wait state: without it the run says so in the event log and
// among the run's warnings, once, and runs on.
TEST(CycleCosts, AClockTooFastForTheFlashIsAWarning) {
    for (int fws : {1, 0}) {
        SCOPED_TRACE("FWS " + std::to_string(fws));
        sim::Machine machine(program("clock_up_" + std::to_string(1 - fws)));
        std::vector<std::string> log;
        machine.subscribe_log([&](const sim::Event& e) { log.push_back(sim::to_text(e)); });
        ASSERT_EQ(machine.run_to("running", 1).end, sim::RunResult::End::reached);
        EXPECT_EQ(machine.run_for(0.01).end, sim::RunResult::End::time_limit);
        EXPECT_EQ(machine.master_clock_hz(), 47923200u);
        const std::string warning = "CPU: warning: master clock 47923200 Hz is too fast for the "
                                    "flash: FWS 0 allows at most 30000000 Hz";
        EXPECT_EQ(std::count(log.begin(), log.end(), warning), fws == 0 ? 1 : 0);
        ASSERT_EQ(machine.warnings().size(), fws == 0 ? 1u : 0u);
        if (fws == 0) {
            EXPECT_THAT(machine.warnings()[0], testing::HasSubstr("FWS 0 allows"));
        }
    }
}

// At 95.8 MHz from flash with no wait state a port store and the next are 3 cycles, 31.3 ns
// apart: too short a strobe for the LCD. The run ends at the store that ends the strobe,
// naming the limit.
TEST(CycleCosts, PortStoresTooFastForTheLcdEndTheRun) {
    sim::Machine machine(program("clock_up_2"));
    const sim::RunResult r = machine.run_for(0.01);
    ASSERT_TRUE(r.faulted()) << r.reason;
    EXPECT_EQ(machine.master_clock_hz(), 95846400u);
    EXPECT_EQ(r.fault->pc, machine.symbol("too_soon"));
    EXPECT_THAT(r.reason, testing::HasSubstr("write strobe low 31.3 ns"));
}

TEST(CycleCosts, AreTheSameOnEveryRun) {
    auto run = [] {
        sim::Machine machine(program("timing"));
        machine.run_to("done", 1);
        return machine.cycles();
    };
    const uint64_t first = run();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(run(), first);
}

} // namespace
