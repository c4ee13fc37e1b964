// The boot ROM's monitor as a programmer meets it on the DBGU at 115200 baud, on a board whose
// flash is blank: the protocol's answers in binary and terminal mode, reads where nothing
// answers, bad input, and a routine uploaded and called on the emulated processor.
#include "sim/machine/machine.h"
#include "sim/parts/live_uart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using sim::Machine;

std::string program(const std::string& name) {
    return std::string(PROGRAM_DIR) + "/" + name + ".elf";
}

class BootMonitor : public testing::Test {
  protected:
    BootMonitor()
        : machine(program("timing"),
                  sim::PowerOn{sim::StoredFlash{std::vector<uint8_t>(256 * 1024, 0xFF)}, {}}),
          line(machine.serial("DBGU").live_line()) {
        machine.subscribe_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
        // The ROM's start-up: the clocks, then the DBGU at 115200 baud.
        machine.run_keeping_time(0.01);
    }
    // Sends bytes on the line and gives what the monitor answered within 50 ms.
    std::string ask(const std::string& bytes) {
        line->arrived({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_EQ(machine.run_keeping_time(0.05).end, sim::RunResult::End::time_limit);
        return line->take_transmitted();
    }

    Machine machine;
    std::unique_ptr<sim::LiveUart> line;
    std::vector<std::string> log;
};

TEST_F(BootMonitor, AnswersAProgrammerInBinaryMode) {
    EXPECT_TRUE(machine.boots_from_rom()) << "a blank flash starts the monitor";
    EXPECT_EQ(ask("\x80\x80#"), "\n\r>") << "auto-baud characters, then a prompt";
    const struct {
        const char* command;
        std::string answer;
    } cases[] = {
        {"N#", "\n\r"},
        {"V#", "v1.4 gps-display-sim boot monitor\n\r"},
        {"wFFFFF240,4#", std::string("\x40\x09\x5B\x27", 4)}, // DBGU_CIDR
        {"w00000000,4#", std::string("\x0E\x00\x00\xEA", 4)}, // the ROM's reset vector
        {"W00201000,CAFEF00D#h00201002,#", "\xFE\xCA"},
        {"O00201000,7#o00201000,#", "\x07"},
        {"w400E0740,4#", std::string(4, '\0')}, // where a newer chip keeps its ID
        {"X1234#", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.command), c.answer) << c.command;
    EXPECT_EQ(log.back(), "ROM: boot monitor: \"X1234#\" is no command it knows; ignored");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "ROM: boot monitor: read of 0x400E0740: nothing answers there (the bus "
                        "aborts); answers 0"),
              log.end());
}

TEST_F(BootMonitor, AnswersInHexWithAPromptInTerminalMode) {
    EXPECT_EQ(ask("T#"), "\n\r>");
    EXPECT_EQ(ask("wFFFFF240,#"), "\n\r0x275B0940\n\r>");
    EXPECT_EQ(ask("wFFFFFF64,#"), "\n\r0x00000000\n\r>") << "a write-only register";
    EXPECT_EQ(log.back(), "ROM: boot monitor: read: read of write-only register MC MC_FCR "
                          "(0xFFFFFF64); answers 0");
}

TEST_F(BootMonitor, CallsAnUploadedRoutineAndAwaitsItsReturn) {
    // str r1, [r0]; bx lr -- at 0x202000, with r0 and r1 set by a routine before it:
    // ldr r0, [pc, #4]; ldr r1, [pc, #4]; b 0x202000; .word 0x201000; .word 0x55AA
    const char* words[][2] = {{"00202000", "E5801000"}, {"00202004", "E12FFF1E"},
                              {"00202100", "E59F0004"}, {"00202104", "E59F1004"},
                              {"00202108", "EAFFFFBC"}, {"0020210C", "00201000"},
                              {"00202110", "000055AA"}};
    ask("N#");
    for (const auto& w : words)
        EXPECT_EQ(ask(std::string("W") + w[0] + "," + w[1] + "#"), "");
    EXPECT_EQ(ask("G00202100#w00201000,#"), std::string("\xAA\x55\x00\x00", 4));
    EXPECT_EQ(ask("T#G00202004#"), "\n\r>\n\r>") << "the prompt once the routine is back";
}

} // namespace
