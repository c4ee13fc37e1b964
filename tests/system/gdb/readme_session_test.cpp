// The README's GDB session, kept true: its commands run through gdb-multiarch against
// gps-display-sim --gdb as the README starts it, and every line it shows must come out, in
// order ("0x…" standing for an address and "…" for a count that change with the image).
#include "cli_process.h"
#include "markdown_blocks.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/system/support/system_test.h"

#include <algorithm>
#include <unistd.h>

namespace {

using system_test::CliProcess;
using system_test::lines_of;

// A shown line as a pattern for a whole line of GDB's output.
std::regex shown_line(const std::string& line) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern = std::regex_replace(line, special, R"(\$&)");
    pattern = std::regex_replace(pattern, std::regex("0x…"), "0x[0-9a-f]+");
    pattern = std::regex_replace(pattern, std::regex("…"), "[0-9][0-9.]*");
    return std::regex(pattern);
}

// The first shown line that GDB's output lacks (in the order shown), or none.
std::optional<std::string> first_missing(const std::vector<std::string>& shown,
                                         const std::string& output) {
    const auto out = lines_of(output);
    auto at = out.begin();
    for (const auto& line : shown) {
        const std::regex pattern = shown_line(line);
        at = std::find_if(at, out.end(),
                          [&](const auto& o) { return std::regex_match(o, pattern); });
        if (at == out.end()) return line;
        ++at;
    }
    return std::nullopt;
}

TEST(ReadmeGdbSession, ShowsWhatGdbPrints) {
    SKIP_WITHOUT_FIRMWARE();
    std::string commands;
    std::vector<std::string> shown;
    for (const auto& block : system_test::fenced_blocks(GPS_SOURCE_DIR "/README.md")) {
        if (block.heading != "### With GDB" || block.text().find("(gdb) ") == std::string::npos)
            continue;
        for (const auto& line : block.lines) {
            if (line.starts_with("(gdb) "))
                commands += line.substr(6) + '\n';
            else if (!line.empty())
                shown.push_back(line);
        }
        break;
    }
    ASSERT_FALSE(commands.empty()) << "no session in the README";

    CliProcess board({GPS_SIM_CLI, system_test::firmware_elf(), "--nmea",
                      GPS_DATA_DIR "/sample-1hz.nmea", "--text", "--gdb", "0"});
    const auto port = board.gdb_port();
    ASSERT_TRUE(port) << board.err();
    // From the source tree, where the image's relative source paths lead.
    const std::string out = sim::gdb::run_gdb(*port, commands, "cd " GPS_SOURCE_DIR " && ",
                                              system_test::firmware_elf());
    const auto missing = first_missing(shown, out);
    EXPECT_FALSE(missing) << "the README shows\n" << *missing << "\nGDB printed\n" << out;

    // As the README says: the run goes on after the detach, its input used up or not, and the
    // next debugger halts it; it ends at Ctrl-C, with its outputs.
    sleep(1);
    const std::string again =
        sim::gdb::run_gdb(*port, "monitor cycles\ndetach\n", "", system_test::firmware_elf());
    EXPECT_TRUE(std::regex_search(again, std::regex("\n[0-9]+ cycles, [0-9.]+ s emulated\n")))
        << again << board.err();
    board.interrupt();
    EXPECT_EQ(board.wait(), 0) << board.err();
    EXPECT_TRUE(std::regex_search(board.err(), std::regex(" cycles \\(stopped\\)"))) << board.err();
    const std::string screen = board.out();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 20) << screen;
}

} // namespace
