// Peripheral accesses of the CPU reaching the board's devices, and polls of a status register:
// skipped to the next event with the same outcome as running them, or ending the run when no
// event can ever end them.
#include "program.h"
#include "sim/machine/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

constexpr uint32_t ram = 0x00200000;
constexpr uint32_t pmc_sr_moscs = 1u << 0;

TEST(Peripherals, StoresAndLoadsReachTheDeviceModels) {
    sim::Machine machine(program("peripherals_0"));
    ASSERT_EQ(machine.run_to("stable", 1).end, sim::RunResult::End::reached);
    EXPECT_EQ(machine.pin_levels(sim::PinPort::a) & 0xF00Fu, 0xF00Cu) << "the pins PIOA drives";
    EXPECT_EQ(machine.read32(ram), 0xF00Cu) << "ODSR as the CPU read it";
    EXPECT_TRUE(machine.read32(ram + 4) & pmc_sr_moscs);
    EXPECT_EQ(machine.peripheral_writes(), 6u) << "WDTC_WDMR, CKGR_MOR and four PIOA stores";
}

TEST(Peripherals, SkippedPollEndsAsIfStepped) {
    struct Outcome {
        uint64_t cycles, blocks;
        uint32_t odsr, sr;
    };
    auto run = [](bool skip) {
        sim::Machine machine(program("peripherals_0"));
        machine.set_poll_skip(skip);
        EXPECT_EQ(machine.run_to("stable", 1).end, sim::RunResult::End::reached);
        return Outcome{machine.cycles(), machine.blocks(), machine.read32(ram),
                       machine.read32(ram + 4)};
    };
    const Outcome skipped = run(true), polled = run(false);
    EXPECT_EQ(skipped.odsr, polled.odsr);
    EXPECT_EQ(skipped.sr, polled.sr);
    // 64 slow-clock cycles of oscillator start-up at the reset clock: the time is the same to
    // within one pass of the poll (ldr 3, tst 1, beq 3).
    constexpr uint64_t poll_pass = 7;
    EXPECT_GE(skipped.cycles, 64u);
    EXPECT_LE(skipped.cycles > polled.cycles ? skipped.cycles - polled.cycles
                                             : polled.cycles - skipped.cycles,
              poll_pass);
    EXPECT_LT(skipped.blocks + 3, polled.blocks) << "the skip ran fewer passes of the poll";
}

TEST(Peripherals, EndlessPollEndsNamingTheRegister) {
    sim::Machine machine(program("peripherals_0"));
    const sim::RunResult r = machine.run_for(10);
    EXPECT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    EXPECT_THAT(r.reason, HasSubstr("USART0 US_CSR (0xFFFC0014)"));
    EXPECT_LT(machine.seconds(), 0.01) << "ends at once, not at the time limit";
}

TEST(Peripherals, RefusedBusAccessesEndTheRunAtTheirBlock) {
    struct Case {
        const char* program;
        sim::Fault::Kind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"peripherals_1", sim::Fault::Kind::narrow_access,
         "8-bit write of PIOA PIO_SODR (0xFFFFF430)"},
        {"peripherals_2", sim::Fault::Kind::device, "read of unmapped address 0xFFFFFD20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        sim::Machine machine(program(c.program));
        const sim::RunResult r = machine.run_for(1);
        ASSERT_EQ(r.end, sim::RunResult::End::fault);
        ASSERT_TRUE(r.fault);
        EXPECT_EQ(r.fault->kind, c.kind) << r.reason;
        EXPECT_EQ(r.fault->pc, machine.symbol("fault_here")) << r.reason;
        EXPECT_THAT(r.reason, HasSubstr(c.reason));
        EXPECT_THAT(r.reason, HasSubstr("at PC " + machine.describe(machine.symbol("fault_here"))));
    }
}

} // namespace
