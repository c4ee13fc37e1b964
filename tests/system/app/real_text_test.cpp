// The page's text of real values on the board: the probe image formats a sweep of floats with
// fixed_decimals and with the board's C library and counts where the two differ: nowhere but
// where the library rounds twice (tests/firmware/real_text_probe), which the host's library does
// not (the unit tests hold fixed_decimals to that one).
#include "sim/machine/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string text_at(const sim::Machine& machine, uint32_t address) {
    std::string text;
    for (char c; (c = static_cast<char>(machine.read32(address + text.size() / 4 * 4) >>
                                        (text.size() % 4 * 8))) != '\0';)
        text += c;
    return text;
}

TEST(RealTextOnTheBoard, MatchesTheCLibrary) {
    if (!std::filesystem::exists(GPS_REAL_TEXT_PROBE_ELF))
        GTEST_SKIP() << "no real text probe at " << GPS_REAL_TEXT_PROBE_ELF;
    sim::Machine machine(GPS_REAL_TEXT_PROBE_ELF);
    ASSERT_EQ(machine.run_to("real_text_done", 120).end, sim::RunResult::End::reached);
    const uint32_t checked = machine.read32(machine.symbol("real_text_checked"));
    EXPECT_GT(checked, 5000u); // the sweep's values that fit, and every tie
    EXPECT_EQ(machine.read32(machine.symbol("real_text_mismatches")), 0u)
        << "first at float bits 0x" << std::hex
        << machine.read32(machine.symbol("real_text_first_mismatch")) << ": fixed_decimals \""
        << text_at(machine, machine.symbol("real_text_first_texts")) << "\", the library \""
        << text_at(machine, machine.symbol("real_text_first_texts") + 64) << '"';
}

} // namespace
