// Build checks on the firmware ELF that the arm build produced: the vector table and the memory
// layout as the chip and the start-up need them, no heap and no semihosting linked, a port
// write that is one STR, and delay loops that really count.
#include "disassembly.h"
#include "elf_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FirmwareImage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { image = std::make_unique<ElfImage>(GPS_FIRMWARE_ELF); }
    static void TearDownTestSuite() { image.reset(); }

    static ElfSymbol symbol_of(const std::string& name) {
        auto sym = image->symbol(name);
        if (!sym) throw std::runtime_error("no symbol " + name + " in the firmware");
        return *sym;
    }
    static uint32_t address_of(const std::string& name) { return symbol_of(name).value; }
    static std::vector<Instruction> code_of(const std::string& name) {
        return disassemble(ARM_OBJDUMP, GPS_FIRMWARE_ELF, symbol_of(name).name);
    }

    static inline std::unique_ptr<ElfImage> image;
};

constexpr uint32_t ldr_pc_from_0x20_further = 0xE59FF018; // ldr pc, [pc, #24]
constexpr uint32_t mov_r0_r0 = 0xE1A00000;                // no operation
constexpr uint32_t ldr_pc_from_aic = 0xE51FFF20;          // ldr pc, [pc, #-0xF20]
constexpr uint32_t branch_to_itself = 0xEAFFFFFE;         // b .

TEST_F(FirmwareImage, StartsWithTheVectorTable) {
    struct Vector {
        uint32_t offset;
        uint32_t instruction;
        const char* handler; // the address word at offset + 0x20; nullptr: 0
    };
    const Vector vectors[] = {{0x00, ldr_pc_from_0x20_further, "Reset_Handler"},
                              {0x04, ldr_pc_from_0x20_further, "Undef_Handler"},
                              {0x08, ldr_pc_from_0x20_further, "SWI_Handler"},
                              {0x0C, ldr_pc_from_0x20_further, "PAbt_Handler"},
                              {0x10, ldr_pc_from_0x20_further, "DAbt_Handler"},
                              {0x14, mov_r0_r0, nullptr},
                              {0x18, ldr_pc_from_aic, "IRQ_Handler"},
                              {0x1C, ldr_pc_from_aic, "FIQ_Handler"}};
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.handler ? v.handler : "reserved vector");
        EXPECT_EQ(image->loaded_word(0x100000 + v.offset), v.instruction);
        EXPECT_EQ(image->loaded_word(0x100020 + v.offset), v.handler ? address_of(v.handler) : 0);
    }
}

TEST_F(FirmwareImage, SpinsOnEveryExceptionButReset) {
    for (const char* handler : {"Undef_Handler", "SWI_Handler", "PAbt_Handler", "DAbt_Handler",
                                "IRQ_Handler", "FIQ_Handler"}) {
        EXPECT_EQ(image->loaded_word(address_of(handler)), branch_to_itself) << handler;
    }
}

TEST_F(FirmwareImage, PutsResetFirstAndDataBehindConstants) {
    const ElfSection* reset = image->section("RESET");
    const ElfSection* data = image->section(".data");
    ASSERT_TRUE(reset && data);
    EXPECT_EQ(reset->addr, 0x100000u);
    EXPECT_EQ(address_of("Vectors"), 0x100000u);
    EXPECT_EQ(address_of("Reset_Handler"), 0x100058u); // vectors, address words, six handlers
    EXPECT_EQ(data->addr, 0x200000u);
    // The initial values of `crystal`, as _start copies them from flash.
    const uint32_t crystal = address_of("crystal");
    const uint32_t load = address_of("__data_load");
    EXPECT_EQ(image->loaded_word(load + (crystal - data->addr)), 18432000u);
    for (const ElfSection& s : image->sections()) {
        if (s.addr >= 0x100000 && s.addr < 0x140000) {
            EXPECT_LE(s.addr + s.size, load) << s.name;
        }
    }
}

TEST_F(FirmwareImage, PutsTheEmptyHeapAndStacksLastInRam) {
    const uint32_t stack_mem = address_of("Stack_Mem");
    const uint32_t stack_top = address_of("Stack_Top");
    EXPECT_EQ(stack_mem % 8, 0u);
    EXPECT_EQ(stack_top - stack_mem, 1024u + 136u);
    ASSERT_NE(image->section("HEAP"), nullptr);
    EXPECT_EQ(image->section("HEAP")->size, 0u);
    EXPECT_LE(address_of("Heap_Mem"), stack_mem);
    EXPECT_EQ(address_of("__bss_end"), stack_top);
    for (const ElfSection& s : image->sections()) {
        if (s.addr < 0x200000 || s.addr >= 0x210000 || s.name == ".ramfunc") continue;
        EXPECT_LE(s.addr + s.size, stack_top) << s.name;
        if (s.name != "STACK") {
            EXPECT_LE(s.addr + s.size, address_of("Heap_Mem")) << s.name;
        }
    }
}

// The RAM code (the glyph rows) alone on RAM's last 1 KB page, far above the stack, its bytes
// in flash behind the data's initial values, where _start copies them from.
TEST_F(FirmwareImage, PutsTheRamCodeAloneOnRamsLastPage) {
    const ElfSection* code = image->section(".ramfunc");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->addr, 0x20FC00u);
    EXPECT_GT(code->size, 0u);
    EXPECT_LE(code->size, 1024u);
    EXPECT_EQ(address_of("__ramfunc_start"), code->addr);
    EXPECT_EQ(address_of("__ramfunc_end"), code->addr + code->size);
    EXPECT_LT(address_of("Stack_Top"), code->addr);
    const uint32_t load = address_of("__ramfunc_load");
    const ElfSection* data = image->section(".data");
    ASSERT_NE(data, nullptr);
    EXPECT_GE(load, address_of("__data_load") + data->size);
    EXPECT_NE(image->loaded_word(load), 0u) << "no code where _start copies it from";
}

TEST_F(FirmwareImage, LinksNoHeapAllocatorAndNoSemihosting) {
    for (const char* name : {"malloc", "calloc", "realloc", "free", "sbrk", "_sbrk"})
        EXPECT_FALSE(image->symbol(name)) << name << " is linked";
    for (const ElfSymbol& s : image->symbols())
        EXPECT_EQ(s.name.find("semihost"), std::string::npos) << s.name << " is linked";
    // Semihosting calls are SVC 0x123456 (SWI in older syntax) or BKPT 0xAB; the firmware
    // takes no software interrupt at all.
    for (const Instruction& i : disassemble(ARM_OBJDUMP, GPS_FIRMWARE_ELF))
        EXPECT_TRUE(i.mnemonic.rfind("svc", 0) && i.mnemonic.rfind("swi", 0) &&
                    i.mnemonic.rfind("bkpt", 0))
            << i.mnemonic << " " << i.operands << " at " << std::hex << i.addr;
}

// sendchar writes US_THR at two places (the CR before a LF, the character): each is one word
// store, with no call into anything (the host build's seam is a call) and no byte stores.
TEST_F(FirmwareImage, WritesAPortRegisterWithOneStr) {
    int word_stores = 0;
    for (const Instruction& i : code_of("sendchar(int)")) {
        if (i.mnemonic == "str") ++word_stores;
        EXPECT_NE(i.mnemonic.rfind("bl", 0), 0u) << i.mnemonic << " " << i.operands;
        EXPECT_EQ(i.mnemonic.find("strb"), std::string::npos) << i.operands;
        EXPECT_EQ(i.mnemonic.find("strh"), std::string::npos) << i.operands;
        EXPECT_EQ(i.mnemonic.find("stm"), std::string::npos) << i.operands;
        EXPECT_EQ(i.mnemonic.find("push"), std::string::npos) << i.operands;
    }
    EXPECT_EQ(word_stores, 2);
}

// A counting loop survives optimisation as a backward branch over an increment by one.
// (delay_ms is the delay the firmware calls; the linker drops the others.)
TEST_F(FirmwareImage, KeepsTheMillisecondDelaysCountingLoop) {
    const std::vector<Instruction> code = code_of("delay_ms(unsigned long)");
    bool counts = false;
    for (const Instruction& branch : code) {
        const auto target = branch.branch_target();
        if (!target || *target >= branch.addr || *target < code.front().addr) continue;
        for (const Instruction& i : code)
            if (i.addr >= *target && i.addr < branch.addr && i.mnemonic == "add" &&
                i.operands.ends_with("#1"))
                counts = true;
    }
    EXPECT_TRUE(counts) << "delay_ms has no loop that counts";
}

} // namespace
