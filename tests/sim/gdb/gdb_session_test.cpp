// gdb-multiarch, in batch mode with a command file, debugging the tiny ARM machine through the
// server: registers, memory, breakpoints, a watchpoint, stepi, monitor commands, detach, kill.
#include "gdb_client.h"
#include "served_target.h"
#include "tiny_arm.h"

#include <gtest/gtest.h>

namespace sim::gdb {
namespace {

TEST(GdbSession, ReadsAndWritesRegistersAndMemory) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    const std::string out = run_gdb(served.port(), R"(info registers
x/8xw 0x100000
set $r3 = 0x1234
print/x $r3
set {int}0x200010 = 0xdeadbeef
x/1xw 0x200010
print/x $cpsr
x/1xw 0x300000
detach
)");
    EXPECT_EQ(served.end(), SessionEnd::detached) << out;
    EXPECT_TRUE(has(out, "pc +0x100000 ")) << out;
    EXPECT_TRUE(has(out, "cpsr +0xd3 ")) << out;
    EXPECT_TRUE(has(out, "0x100000:\t0xe3a01602\t0xe3a00000\t0xe2800001\t0xe5810000\n"
                         "0x100010:\t0xe5912000\t0xeafffffb\t0x00000000\t0x00000000"))
        << out;
    EXPECT_TRUE(has(out, "\\$1 = 0x1234")) << out;
    EXPECT_TRUE(has(out, "0x200010:\t0xdeadbeef")) << out;
    EXPECT_TRUE(has(out, "Cannot access memory at address 0x300000")) << out;
    // The writes reached the machine itself, not a cache in the debugger.
    EXPECT_EQ(board.read_register(3), 0x1234u);
    uint8_t word[4];
    ASSERT_TRUE(board.read_memory(0x200010, word));
    EXPECT_EQ(word[0] | word[1] << 8 | word[2] << 16 | word[3] << 24, 0xDEADBEEF);
}

TEST(GdbSession, StopsAtBreakpointsStepsAndFiresAWatchpoint) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    const std::string out = run_gdb(served.port(), R"(break *0x10000c
continue
print $r0
stepi
print/x $pc
continue
print $r0
delete
watch *(int *)0x200000
continue
monitor cycles
detach
)");
    EXPECT_EQ(served.end(), SessionEnd::detached) << out;
    EXPECT_TRUE(has(out, "Breakpoint 1, 0x0010000c in")) << out;
    EXPECT_TRUE(has(out, "\\$1 = 1\n")) << out;
    EXPECT_TRUE(has(out, "\\$2 = 0x100010\n")) << out;
    EXPECT_TRUE(has(out, "\\$3 = 2\n")) << out;
    EXPECT_TRUE(has(out, "watchpoint 2: \\*\\(int \\*\\)0x200000\n\nOld value = 1\nNew value = 2"))
        << out;
    // The watchpoint is reported after the store; GDB on ARM then steps one instruction more
    // before it shows the stop.
    EXPECT_TRUE(has(out, "New value = 2\n0x00100014 in")) << out;
    // One cycle per instruction of the 1 MHz machine: 3 to the breakpoint, the step, 3 to the
    // breakpoint again, the store that fired the watchpoint and GDB's step after it.
    EXPECT_EQ(board.cycles(), 9u);
    EXPECT_TRUE(has(out, "\n9 cycles, 0.000009 s emulated\n")) << out;
    EXPECT_TRUE(has(served.log(), "gdb: debugger detached\n")) << served.log();
}

TEST(GdbSession, CtrlCStopsARunningTarget) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    // One SIGINT to GDB a second into the continue, as Ctrl-C at its prompt sends it. Without
    // --foreground, timeout signals its whole process group as well, and a second SIGINT makes
    // GDB give up waiting and disconnect.
    const std::string out = run_gdb(served.port(), R"(continue
print $r0 > 1000
detach
)",
                                    "timeout --foreground -s INT 1 ");
    EXPECT_EQ(served.end(), SessionEnd::detached) << out;
    EXPECT_TRUE(has(out, "received signal SIGINT")) << out;
    EXPECT_TRUE(has(out, "\\$1 = 1\n")) << out;
}

TEST(GdbSession, MonitorResetHaltReturnsToTheResetVector) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    const std::string out = run_gdb(served.port(), R"(break *0x100010
continue
monitor reset halt
maintenance flush register-cache
print/x $pc
monitor cycles
monitor event
kill
)");
    EXPECT_EQ(served.end(), SessionEnd::killed) << out;
    EXPECT_TRUE(has(out, "reset, halted at pc 0x00100000")) << out;
    EXPECT_TRUE(has(out, "\\$1 = 0x100000\n")) << out;
    EXPECT_TRUE(has(out, "\n0 cycles, 0.000000 s emulated")) << out;
    EXPECT_TRUE(has(out, "\nno event pending\n")) << out;
}

} // namespace
} // namespace sim::gdb
