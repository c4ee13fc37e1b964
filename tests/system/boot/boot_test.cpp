// The real firmware image from reset to the entry of main on the virtual board: clocks,
// watchdog, processor mode and stacks, and the RAM the start-up fills.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double boot_time_limit_s = 1.0;
constexpr uint32_t cpsr_mode = 0x1F, cpsr_i = 1u << 7, cpsr_f = 1u << 6, cpsr_t = 1u << 5;

class Boot : public FirmwareTest {
  protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        if (IsSkipped()) return;
        const sim::RunResult r = machine().run_to("main", boot_time_limit_s);
        ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    }
};

TEST_F(Boot, ReachesMainInUserModeClockUpWatchdogOff) {
    EXPECT_EQ(machine().master_clock_hz(), 47923200u);
    EXPECT_EQ(machine().flash_wait_states(), 1u);
    EXPECT_FALSE(machine().watchdog_enabled());
    const uint32_t cpsr = machine().reg(sim::Reg::cpsr);
    EXPECT_EQ(cpsr & cpsr_mode, static_cast<uint32_t>(sim::Mode::user));
    EXPECT_EQ(cpsr & (cpsr_i | cpsr_f | cpsr_t), 0u) << "interrupts unmasked, ARM state";
    EXPECT_EQ(machine().reg(sim::Reg::sp), machine().symbol("Stack_Mem") + 1024);
}

TEST_F(Boot, GivesEachModeItsStackCarvedDownFromStackTop) {
    struct Case {
        sim::Mode mode;
        uint32_t below_top;
    };
    const Case cases[] = {
        {sim::Mode::undefined, 0}, {sim::Mode::abort, 0},        {sim::Mode::fiq, 0},
        {sim::Mode::irq, 0},       {sim::Mode::supervisor, 128}, {sim::Mode::user, 136},
    };
    const uint32_t top = machine().symbol("Stack_Top");
    EXPECT_EQ(top - machine().symbol("Stack_Mem"), 1160u);
    for (const Case& c : cases) {
        EXPECT_EQ(machine().banked_sp(c.mode), top - c.below_top)
            << "mode 0x" << std::hex << static_cast<uint32_t>(c.mode);
    }
    EXPECT_EQ(machine().mode(), sim::Mode::user) << "reading the banked stacks leaves the mode";
}

TEST_F(Boot, CopiesDataAndRamCodeAndClearsZeroInitialisedData) {
    EXPECT_EQ(machine().read32(machine().symbol("crystal")), 18432000u);

    const uint32_t data = machine().symbol("__data_start");
    const uint32_t size = machine().symbol("__data_end") - data;
    EXPECT_EQ(machine().read(data, size), machine().read(machine().symbol("__data_load"), size));
    const uint32_t code = machine().symbol("__ramfunc_start");
    const uint32_t code_size = machine().symbol("__ramfunc_end") - code;
    EXPECT_GT(code_size, 0u);
    EXPECT_EQ(machine().read(code, code_size),
              machine().read(machine().symbol("__ramfunc_load"), code_size));

    // The stack region is cleared too, but the library's start-up has used it since; and it has
    // set its thread pointer.
    const uint32_t bss = machine().symbol("__bss_start");
    const std::vector<uint8_t> zeroed = machine().read(bss, machine().symbol("Stack_Mem") - bss);
    const auto tls = machine().elf().symbol("__tls");
    for (size_t k = 0; k < zeroed.size(); ++k) {
        const uint32_t address = bss + static_cast<uint32_t>(k);
        if (tls && address - tls->address < tls->size) continue;
        ASSERT_EQ(zeroed[k], 0) << "at 0x" << std::hex << address << " ("
                                << machine().describe(address) << ")";
    }
}

// The start-up's assembler constants are numbers: none of them names the place it equals.
TEST_F(Boot, NamesNoAddressByAnAssemblerConstant) {
    for (const char* constant : {"FIQ_Stack_Size", "Mode_SVC"}) {
        const uint32_t value = machine().symbol(constant);
        EXPECT_EQ(machine().describe(value).find(constant), std::string::npos)
            << machine().describe(value);
    }
}

} // namespace
