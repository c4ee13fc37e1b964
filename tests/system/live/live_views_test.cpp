// The run watched as it goes: the terminal view in a tmux pane shows the screen's rows, --live
// off a terminal is refused; --expect-text passes a matching screen and fails a different one
// with status 3. (The window's tests are in live_window_test.cpp.)
#include "live_test.h"
#include "tests/support/output_of.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

namespace live_test {
namespace {

using namespace std::chrono_literals;

using test_support::output_of;

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<std::string> one_page_text(const std::string& input) {
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", input, "--pace", "poll", "--seconds", "10",
                    "--text", "--quiet"});
    EXPECT_EQ(sim.wait(20s), 0) << sim.err();
    const std::vector<std::string> rows = lines(sim.out());
    EXPECT_TRUE(rows.size() == 20 && rows[7].rfind("23:59:30", 0) == 0)
        << "not the page of the epoch at 20:29:30 UTC:\n"
        << sim.out();
    return rows;
}

// A tmux server of the test's own with one 80 x 30 pane running `command`; gone with the test.
class TmuxPane {
  public:
    TmuxPane(const std::string& name, const std::string& command)
        : tmux_("tmux -L gps-" + name + "-" + std::to_string(::getpid()) + " -f /dev/null ") {
        started_ =
            std::system((tmux_ + "new-session -d -x 80 -y 30 '" + command + "'").c_str()) == 0;
    }
    ~TmuxPane() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
    bool started() const { return started_; }
    // The pane's lines every 50 ms until `shows` holds for them or `tries` run out; the last.
    std::vector<std::string>
    wait_for(const std::function<bool(const std::vector<std::string>&)>& shows, int tries) const {
        std::vector<std::string> pane;
        for (int i = 0; i < tries; ++i, std::this_thread::sleep_for(50ms)) {
            pane = lines(output_of(tmux_ + "capture-pane -p -t 0"));
            if (shows(pane)) break;
        }
        return pane;
    }

  private:
    std::string tmux_;
    bool started_ = false;
};

// The line of the view's status line ("emulated ..."), or the pane's size.
size_t status_line_at(const std::vector<std::string>& pane) {
    size_t top = 0;
    while (top < pane.size() && pane[top].rfind("emulated", 0) != 0)
        ++top;
    return top;
}

TEST_F(LiveRun, TheTerminalViewInTmuxShowsTheScreensRows) {
    const std::string input = one_page_input();
    const std::vector<std::string> rows = one_page_text(input);
    ASSERT_EQ(rows.size(), 20u);
    const TmuxPane tmux("live-test", std::string(GPS_SIM) + " " GPS_FIRMWARE_ELF " --nmea " +
                                         input + " --pace poll --live --speed 4 --seconds 60");
    ASSERT_TRUE(tmux.started());
    // Until the whole page is on the pane: a capture in the middle of a redraw shows the rows
    // still being drawn as cells that match no glyph.
    const std::vector<std::string> pane = tmux.wait_for(
        [&](const std::vector<std::string>& p) {
            const size_t top = status_line_at(p);
            if (top + 20 >= p.size()) return false;
            for (size_t r = 0; r < rows.size(); ++r)
                if (rtrim(p[top + 1 + r]) != rtrim(rows[r])) return false;
            return true;
        },
        200);
    const size_t top = status_line_at(pane);
    ASSERT_LT(top + 20, pane.size()) << "no status line with 20 rows under it";
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rtrim(pane[top + 1 + r]), rtrim(rows[r])) << "row " << r;
}

// A file run as fast as the host can: over in a second or two, a few redraws at most; the view
// must still end on the screen as the run leaves it, with the summary under it.
TEST_F(LiveRun, TheTerminalViewEndsOnTheFinalFrame) {
    const std::string sample = GPS_DATA_DIR "/sample-1hz.nmea";
    SimProcess plain({GPS_FIRMWARE_ELF, "--nmea", sample, "--pace", "poll", "--seconds", "40",
                      "--text", "--quiet"});
    ASSERT_EQ(plain.wait(60s), 0) << plain.err();
    const std::vector<std::string> rows = lines(plain.out());
    ASSERT_EQ(rows.size(), 20u);
    const std::string summary = "gps-display-sim: 40.000 s emulated";
    const TmuxPane tmux("live-end", std::string(GPS_SIM) + " " GPS_FIRMWARE_ELF " --nmea " +
                                        sample +
                                        " --pace poll --live --speed 20 --seconds 40; sleep 60");
    ASSERT_TRUE(tmux.started());
    const std::vector<std::string> pane = tmux.wait_for(
        [&](const std::vector<std::string>& p) {
            return std::any_of(p.begin(), p.end(),
                               [&](const std::string& l) { return l.rfind(summary, 0) == 0; });
        },
        600);
    const size_t top = status_line_at(pane);
    ASSERT_LT(top + 22, pane.size()) << "no status line with 20 rows and the summary under it";
    EXPECT_EQ(pane[top].substr(0, 21), "emulated    40.000 s ");
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rtrim(pane[top + 1 + r]), rtrim(rows[r])) << "row " << r;
    EXPECT_EQ(pane[top + 21].rfind("gps-display-sim: paced at 20.00x real time", 0), 0u)
        << pane[top + 21];
    EXPECT_EQ(pane[top + 22].rfind(summary, 0), 0u) << pane[top + 22];
}

// Beside the debugger, the view's status line says the board is halted while it waits for one.
TEST_F(LiveRun, TheTerminalViewSaysHaltedUnderTheDebugger) {
    const TmuxPane tmux("live-gdb", std::string(GPS_SIM) + " " GPS_FIRMWARE_ELF " --nmea " +
                                        GPS_DATA_DIR "/sample-1hz.nmea --live --gdb 0");
    ASSERT_TRUE(tmux.started());
    const std::vector<std::string> pane = tmux.wait_for(
        [](const std::vector<std::string>& p) {
            return status_line_at(p) < p.size() &&
                   p[status_line_at(p)].find("halted") != std::string::npos;
        },
        200);
    ASSERT_LT(status_line_at(pane), pane.size()) << "no status line";
    EXPECT_EQ(rtrim(pane[status_line_at(pane)]), "emulated     0.000 s   halted by the debugger");
}

TEST_F(LiveRun, TheTerminalViewIsRefusedOffATerminal) {
    SimProcess sim({GPS_FIRMWARE_ELF, "--live", "--seconds", "1"});
    EXPECT_EQ(sim.wait(10s), 1);
    EXPECT_NE(sim.err().find("--live needs a terminal"), std::string::npos) << sim.err();
}

TEST_F(LiveRun, ExpectTextFailsADifferenceWithStatus3) {
    const std::string input = one_page_input();
    std::vector<std::string> rows = one_page_text(input);
    ASSERT_EQ(rows.size(), 20u);
    const std::string dir = scratch_dir("expect");
    std::string same, different;
    for (size_t r = 0; r < rows.size(); ++r) {
        same += rtrim(rows[r]) + "\n";
        different += (r == 8 ? std::string("Latitude Degree : S  35") : rows[r]) + "\n";
    }
    struct Case {
        std::string text;
        int status;
    };
    for (const Case& c : {Case{same, 0}, Case{different, 3}}) {
        SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", input, "--pace", "poll", "--seconds", "10",
                        "--quiet", "--expect-text", write_file(dir, "rows.txt", c.text)});
        EXPECT_EQ(sim.wait(20s), c.status) << sim.err();
        if (c.status == 0)
            EXPECT_EQ(sim.err(), "");
        else
            EXPECT_NE(sim.err().find("Latitude Degree : S  35"), std::string::npos) << sim.err();
    }
}

} // namespace
} // namespace live_test
