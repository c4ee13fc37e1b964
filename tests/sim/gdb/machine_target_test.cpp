// gdb-multiarch on the machine's GDB target with a small program that faults: the fault as a
// stop with its reason, peripherals refused, registers and code written through the debugger,
// and `monitor reset halt` running the patched program again.
#include "gdb_client.h"
#include "served_target.h"

#include "sim/machine/gdb_target.h"

#include <gtest/gtest.h>

namespace sim::gdb {
namespace {

// faults_2: main (0x100004) sets r4 and jumps to fault_here (0x10000c), whose load at
// 0x100010 reads unmapped 0x400000; after it, halt (0x100014) spins.
TEST(GdbOnTheMachine, AFaultStopsAndResetHaltRunsPatchedCode) {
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

} // namespace
} // namespace sim::gdb
