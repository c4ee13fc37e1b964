// What ends a run with a fault, each reported on one line with the PC and the nearest symbol;
// and ELF files the board refuses.
#include "program.h"
#include "sim/machine/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using Kind = sim::Fault::Kind;

struct FaultCase {
    const char* what;
    Kind kind;
    const char* reason; // part of the report
    const char* at;     // symbol the report names
};

// faults_<n> is built with CASE = n.
constexpr FaultCase faults[] = {
    {"undefined instruction", Kind::invalid_instruction, "undefined instruction 0xE7F000F0 at PC",
     "fault_here"},
    {"software interrupt", Kind::exception, "software interrupt (SWI) at PC", "fault_here"},
    {"read of unmapped memory", Kind::unmapped_read,
     "data abort: 32-bit read of unmapped address 0x00400000", "fault_here"},
    {"store to the ROM", Kind::rom_write, "32-bit write to the boot ROM at 0x00300000",
     "fault_here"},
    {"jump outside the memories", Kind::prefetch_abort,
     "prefetch abort: PC 0x00500000 outside flash and RAM", "fault_here"},
    {"stack overflow in User mode", Kind::stack_overflow,
     "stack overflow: SP 0x002000F0 below Stack_Mem 0x00200100", "overflow"},
    {"ARMv5 instruction", Kind::invalid_instruction, "CLZ (ARMv5) 0xE16F0F11 at PC", "fault_here"},
    {"coprocessor instruction", Kind::invalid_instruction, "coprocessor instruction", "fault_here"},
    {"watchdog left on", Kind::halt, "watchdog reset at PC", "spin"},
    {"switch to Thumb state", Kind::thumb, "Thumb code", "thumb"},
};

TEST(Faults, EndTheRunWithOneLineNamingThePcAndItsSymbol) {
    for (size_t n = 0; n < std::size(faults); ++n) {
        const FaultCase& f = faults[n];
        SCOPED_TRACE(f.what);
        sim::Machine machine(program("faults_" + std::to_string(n)));
        const sim::RunResult r = machine.run_for(1);
        ASSERT_EQ(r.end, sim::RunResult::End::fault) << r.reason;
        ASSERT_TRUE(r.fault);
        EXPECT_EQ(r.fault->kind, f.kind) << r.reason;
        EXPECT_EQ(r.reason, machine.describe(*r.fault));
        EXPECT_THAT(r.reason, HasSubstr(f.reason));
        EXPECT_THAT(r.reason, HasSubstr(machine.describe(machine.symbol(f.at))));
        EXPECT_THAT(r.reason, Not(HasSubstr("\n")));
        EXPECT_EQ(machine.run_for(1).end, sim::RunResult::End::fault) << "a fault stays";
    }
}

// Stack_Mem is an .equ in these programs: a number that the stack check looks up by name, but
// that must never stand for the place a report names.
TEST(Faults, AbsoluteSymbolsAreFoundByNameButNameNoAddress) {
    sim::Machine machine(program("faults_5"));
    ASSERT_EQ(machine.symbol("Stack_Mem"), 0x00200100u);
    EXPECT_THAT(machine.describe(0x00200100u), Not(HasSubstr("Stack_Mem")));
    const sim::RunResult r = machine.run_for(1);
    EXPECT_THAT(r.reason, HasSubstr("below Stack_Mem")) << "the stack check still works";
}

TEST(Faults, NonArmImageElfFilesAreRefusedWithTheReason) {
    const std::string dir = ::testing::TempDir();
    std::ofstream(dir + "/not-elf.bin") << "not an ELF file at all";
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir + "/missing.elf", "cannot open the file"},
        {dir + "/not-elf.bin", "not an ELF file"},
        // The test binary itself: an ELF, but for the host.
        {"/proc/self/exe", "not a 32-bit ELF file"},
    };
    for (const Case& c : cases) {
        try {
            sim::Machine machine(c.path);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const sim::SimError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.path + ": " + c.reason));
        }
    }
}

} // namespace
