// The machine's GDB target on the CPU's test programs: gdb-multiarch with a small program
// that faults (the fault as a stop with its reason, peripherals refused, registers and code
// written through the debugger, `monitor reset halt` running the patched program again), and
// the cycles of a stop against the same run without the debugger, and the device event due
// next by its name.
#include "tests/sim/gdb/gdb_client.h"
#include "tests/sim/gdb/served_target.h"

#include "sim/machine/gdb_target.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace sim::gdb {
namespace {

// faults_2: main (0x100004) sets r4 and jumps to fault_here (0x10000c), whose load at
// 0x100010 reads unmapped 0x400000; after it, halt (0x100014) spins.
TEST(GdbOnTheMachine, AFaultStopsAndResetHaltRunsThePatch) {
    Machine machine(PROGRAM_DIR "/faults_2.elf");
    GdbTarget target(machine, 0.01);
    ServedTarget served(target);
    const std::string out = run_gdb(served.port(), R"(continue
print/x $pc
monitor reset halt
maintenance flush register-cache
print/x $pc
set {int}0x100004 = 0xe3a04009
set {int}0x100010 = 0xe3a01005
set $r2 = 7
break *0x100014
continue
print $r1
print $r4
x/1xw 0xfffff400
)",
                                    "", PROGRAM_DIR "/faults_2.elf");
    served.end(); // GDB gives up on the error of the last command
    EXPECT_TRUE(has(out, "data abort: 32-bit read of unmapped address 0x00400000 at PC 0x0010000C "
                         "\\(fault_here\\)\n\nProgram received signal SIGSEGV"))
        << out;
    EXPECT_TRUE(has(out, "\\$1 = 0x10000c\n")) << out;
    EXPECT_TRUE(has(out, "reset, halted at pc 0x00000000\n")) << out;
    EXPECT_TRUE(has(out, "\\$2 = 0x0\n")) << out;
    // main's first instruction became mov r4, #9 and the load mov r1, #5, both after the
    // engine had translated them.
    EXPECT_TRUE(has(out, "Breakpoint 1, 0x00100014 in halt")) << out;
    EXPECT_TRUE(has(out, "\\$3 = 5\n\\$4 = 9\n")) << out;
    // Reading a peripheral could take a character from the firmware (US_RHR): refused.
    EXPECT_TRUE(has(out, "Cannot access memory at address 0xfffff400")) << out;
    EXPECT_EQ(machine.reg(Reg::r2), 7u);
    EXPECT_EQ(machine.read32(0x100010), 0xE3A01005u);
}

// A PC that a debugger sets off a word: the step is the fault the fetch would be, a stop with
// its reason (where the engine would have run a block of halfwords), and after
// `monitor reset halt` the program steps again.
class AnUnalignedPc : public testing::TestWithParam<uint32_t> {};

TEST_P(AnUnalignedPc, StepsIntoAFault) {
    Machine machine(PROGRAM_DIR "/faults_2.elf");
    GdbTarget target(machine, 0.01);
    ServedTarget served(target);
    char pc[16];
    std::snprintf(pc, sizeof pc, "0x%08X", GetParam());
    const std::string out = run_gdb(served.port(), std::string("set $pc = ") + pc + R"(
stepi
monitor reset halt
maintenance flush register-cache
stepi
print/x $pc
kill
)",
                                    "", PROGRAM_DIR "/faults_2.elf");
    served.end();
    EXPECT_TRUE(has(out, std::string("prefetch abort: PC ") + pc +
                             " is not on a word \\(ARM code is fetched in whole words\\)\n\n"
                             "Program received signal SIGSEGV"))
        << out;
    EXPECT_TRUE(has(out, "reset, halted at pc 0x00000000\n")) << out;
    // The vector at 0 branches to main.
    EXPECT_TRUE(has(out, "\\$1 = 0x100004\n")) << out;
}

// The last byte of the flash, a halfword of it, and an odd address in RAM.
INSTANTIATE_TEST_SUITE_P(GdbOnTheMachine, AnUnalignedPc,
                         testing::Values(0x13FFFFu, 0x100002u, 0x200001u),
                         [](const auto& info) { return "pc_" + std::to_string(info.index); });

// timing: alu_loop's loop block ends in a branch that falls through once, into the branch
// before alu_loop_end. A stop there comes after the block has been settled (the branch not
// taken costs less), as a run's own stop does, and the run goes on from it unchanged.
TEST(GdbOnTheMachine, AStopAfterAFallThroughMatchesTheRun) {
    constexpr double seconds = 0.01;
    Machine plain(PROGRAM_DIR "/timing.elf");
    Machine machine(PROGRAM_DIR "/timing.elf");
    const uint32_t after_loop = machine.symbol("alu_loop_end") - 4;
    ASSERT_EQ(plain.run_to_address(after_loop, seconds).end, RunResult::End::reached);

    GdbTarget target(machine, seconds);
    StopPoints points;
    points.add_breakpoint(after_loop);
    const StopReason stop = target.resume(points, [] { return false; });
    ASSERT_EQ(stop.kind, StopKind::breakpoint) << stop.message;
    EXPECT_EQ(target.cycles(), plain.cycles());
    ASSERT_EQ(target.step(points).kind, StopKind::step);
    ASSERT_EQ(target.resume(StopPoints{}, [] { return false; }).kind, StopKind::exited);

    ASSERT_EQ(plain.run_for(seconds - plain.board_seconds()).end, RunResult::End::time_limit);
    EXPECT_EQ(machine.cycles(), plain.cycles());
}

// clock_up_1: at reset the watchdog runs (its expiry is due); the fourth instruction turns it
// off and the seventh stores CKGR_MOR, which starts the main oscillator: the PMC's event tells
// when it is stable.
TEST(GdbOnTheMachine, MonitorEventNamesTheNextDeviceEvent) {
    Machine machine(PROGRAM_DIR "/clock_up_1.elf");
    GdbTarget target(machine, 0.01);
    ServedTarget served(target);
    const std::string out = run_gdb(served.port(), R"(monitor event
stepi 7
monitor event
detach
)",
                                    "", PROGRAM_DIR "/clock_up_1.elf");
    EXPECT_EQ(served.end(), SessionEnd::detached) << out;
    EXPECT_TRUE(has(out, "next event: WDT expiry at cycle 524160\n")) << out;
    EXPECT_TRUE(has(out, "next event: PMC main oscillator start-up at cycle 67\n")) << out;
}

} // namespace
} // namespace sim::gdb
