// The terminal view: in a real tmux pane the status line and the 20 rows are on the screen,
// redrawn in place and in their colours, and erased at the end; a pipe or a small terminal
// is refused with a message for the user.
#include "sim/terminal/terminal_screen.h"
#include "tests/support/output_of.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

using namespace std::chrono_literals;

using test_support::output_of;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Where the view starts: at the top of an empty pane, or at the bottom of a full one, where
// its first draw has to scroll the pane.
struct Start {
    const char* name;
    const char* before; // shell commands run first in the pane
    size_t status_line; // where the status line ends up
};

// A tmux server of the test's own (its own socket), one 80 x 30 pane running show_cells.
class TmuxPane : public ::testing::TestWithParam<Start> {
  protected:
    void SetUp() override {
        // A socket per test: a server that kill-server is still stopping cannot take a session.
        static int servers = 0;
        tmux_ = "tmux -L gps-sim-test-" + std::to_string(::getpid()) + "-" +
                std::to_string(++servers) + " -f /dev/null ";
        const std::string command = std::string("'") + GetParam().before + "exec " SHOW_CELLS "'";
        ASSERT_EQ(std::system((tmux_ + "new-session -d -x 80 -y 30 " + command).c_str()), 0);
    }
    void TearDown() override { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }

    std::string capture(const char* flags = "-p") {
        return output_of(tmux_ + "capture-pane " + flags + " -t 0");
    }
    // The pane's text once it holds wanted (waits up to 5 s for the program to get there).
    std::string capture_when(const std::string& wanted, const char* flags = "-p") {
        std::string shot;
        for (int i = 0; i < 100 && shot.find(wanted) == std::string::npos; ++i) {
            std::this_thread::sleep_for(50ms);
            shot = capture(flags);
        }
        return shot;
    }
    void press_enter() { std::system((tmux_ + "send-keys -t 0 Enter").c_str()); }

    std::string tmux_;
};

TEST_P(TmuxPane, ShowsStatusAndTailInPlace) {
    const std::vector<std::string> pane = lines_of(capture_when("last row"));
    const size_t top = GetParam().status_line;
    ASSERT_GE(pane.size(), top + 21);
    EXPECT_EQ(pane[top].rfind("emulated     2.500 s ", 0), 0u) << pane[top];
    EXPECT_NE(pane[top].find("x real time"), std::string::npos);
    EXPECT_EQ(pane[top + 1], " 0: 0:29");
    EXPECT_EQ(pane[top + 9], "Latitude Degree : N  35");
    EXPECT_EQ(pane[top + 20], "last row ?") << "a code that is not ASCII shows as '?'";
    for (size_t i = top + 21; i < pane.size(); ++i)
        EXPECT_EQ(pane[i], "") << "line " << i;
    EXPECT_EQ(capture().find("old"), std::string::npos) << "the first screen was not overdrawn";
}

TEST_P(TmuxPane, DrawsEachRowInItsColours) {
    const std::vector<std::string> pane = lines_of(capture_when("last row", "-p -e"));
    const size_t top = GetParam().status_line;
    ASSERT_GE(pane.size(), top + 21);
    // Yellow on blue, cyan on blue: 0xFFE0 -> 255,255,0; 0x07FF -> 0,255,255; 0x001F -> 0,0,255.
    EXPECT_NE(pane[top + 1].find("38;2;255;255;0"), std::string::npos) << pane[top + 1];
    EXPECT_NE(pane[top + 1].find("48;2;0;0;255"), std::string::npos) << pane[top + 1];
    EXPECT_NE(pane[top + 9].find("38;2;0;255;255"), std::string::npos) << pane[top + 9];
}

TEST_P(TmuxPane, ErasesItselfEvenAfterTyping) {
    capture_when("last row");
    press_enter(); // echoed by the terminal: the cursor is no longer where the view left it
    const std::vector<std::string> pane = lines_of(capture_when("ended"));
    const size_t top = GetParam().status_line;
    ASSERT_GT(pane.size(), top);
    EXPECT_EQ(pane[top], "ended");
    for (size_t i = top + 1; i < pane.size(); ++i)
        EXPECT_EQ(pane[i], "") << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Panes, TmuxPane,
                         ::testing::Values(Start{"empty_pane", "", 0},
                                           Start{"full_pane", "seq 40; ", 30 - 21}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalScreen, RefusesAPipeNamingTheStream) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int saved_stderr = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO); // as in "gps-display-sim ... --live 2>log"
    struct Case {
        int fd;
        std::string stream;
    };
    for (const Case& c : {Case{fds[1], "descriptor " + std::to_string(fds[1])},
                          Case{STDERR_FILENO, "standard error"}}) {
        try {
            TerminalScreen view(c.fd, [] { return TextGrid{}; });
            ADD_FAILURE() << "a pipe was taken for a terminal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "--live needs a terminal, and " + c.stream +
                                                 " is not one (use --text or --png for a file "
                                                 "or a pipe)");
        }
    }
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TerminalScreen, RefusesATerminalTooSmallForTheRows) {
    int master = -1, slave = -1;
    winsize small{.ws_row = 10, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &small), 0);
    try {
        TerminalScreen view(slave, [] { return TextGrid{}; });
        ADD_FAILURE() << "10 rows taken for enough";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "--live needs a terminal of at least 30 x 21, this one is 80 x 10");
    }
    ::close(master);
    ::close(slave);
}

TEST(AnsiRow, ChangesColourOnlyWhereTheColoursChange) {
    const std::vector<TextCell> row{{'A', 0xF800, 0x0000},
                                    {'B', 0xF800, 0x0000},
                                    {'C', 0x8410, 0x0000},
                                    {'\x7f', 0x8410, 0xFFFF}};
    EXPECT_EQ(ansi_row(row), "\033[38;2;255;0;0;48;2;0;0;0mAB"
                             "\033[38;2;132;130;132;48;2;0;0;0mC"
                             "\033[38;2;132;130;132;48;2;255;255;255m?\033[0m");
}

} // namespace
} // namespace sim
