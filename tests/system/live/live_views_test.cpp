// The run watched as it goes: the window under Xvfb shows what --png writes at the end and
// closing it ends the run; the terminal view in a tmux pane shows the screen's rows, --live
// off a terminal is refused; --expect-text passes a matching screen and fails a different one
// with status 3.
#include "live_test.h"
#include "tests/support/output_of.h"

#include "../../sim/window/x_client.h"
#include "../../sim/window/xvfb_display.h"

#include <cstdio>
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

// One epoch, paced by the firmware's polls: the page is drawn within the first emulated
// seconds and stays.
std::string one_page_input() {
    return write_file(scratch_dir("one-page"), "epoch.nmea", sample_epochs(1)[0]);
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

TEST_F(LiveRun, TheWindowShowsThePngScaled) {
    if (!sim::testing::XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    sim::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    const std::string input = one_page_input();
    const std::string png = scratch_dir("window") + "/end.png";
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", input, "--pace", "poll", "--window", "--scale", "2",
                    "--speed", "4", "--seconds", "60", "--png", png, "--quiet"});
    // The page is drawn within 3 emulated seconds; wait for the title to pass 6.
    unsigned long window = 0;
    for (int i = 0; i < 1500; ++i, std::this_thread::sleep_for(20ms)) {
        std::string title;
        window = sim::testing::find_window("gps-display-sim", &title);
        const size_t at = title.find(" s emulated");
        if (window && at != std::string::npos && std::stod(title.substr(16, at - 16)) > 6) break;
        window = 0;
    }
    ASSERT_NE(window, 0u) << "no window past 6 s emulated; " << sim.err();
    const std::string shot =
        output_of("import -window " + std::to_string(window) + " -depth 8 rgb:-");
    sim.interrupt();
    ASSERT_EQ(sim.wait(30s), 0) << sim.err();

    const std::string want = output_of("convert " + png + " -sample 200% -depth 8 rgb:-");
    ASSERT_EQ(want.size(), size_t{480 * 640 * 3});
    ASSERT_NE(want.find_first_not_of(want[0]), std::string::npos) << "the PNG shows no page";
    EXPECT_TRUE(shot == want) << "the window's " << shot.size()
                              << " bytes differ from the PNG scaled";
}

TEST_F(LiveRun, ClosingTheWindowEndsTheRunAsCtrlCDoes) {
    if (!sim::testing::XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    sim::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    const std::string png = scratch_dir("close") + "/end.png";
    SimProcess sim({GPS_FIRMWARE_ELF, "--window", "--png", png});
    unsigned long window = 0;
    for (int i = 0; i < 1500 && !window; ++i, std::this_thread::sleep_for(20ms)) {
        std::string title;
        window = sim::testing::find_window("gps-display-sim", &title);
    }
    ASSERT_NE(window, 0u) << sim.err();
    ASSERT_TRUE(sim::testing::request_close(window));
    ASSERT_EQ(sim.wait(30s), 0) << sim.err();
    EXPECT_NE(sim.err().find("(window closed)"), std::string::npos) << sim.err();
    EXPECT_EQ(file_text(png).substr(1, 3), "PNG") << "--png is written when the window closes";
}

TEST_F(LiveRun, TheTerminalViewInTmuxShowsTheScreensRows) {
    const std::string input = one_page_input();
    const std::vector<std::string> rows = one_page_text(input);
    ASSERT_EQ(rows.size(), 20u);
    const std::string tmux =
        "tmux -L gps-live-test-" + std::to_string(::getpid()) + " -f /dev/null ";
    const std::string command = std::string(GPS_SIM) + " " GPS_FIRMWARE_ELF " --nmea " + input +
                                " --pace poll --live --speed 4 --seconds 60";
    ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 30 '" + command + "'").c_str()), 0);
    std::vector<std::string> pane;
    size_t top = 0;
    for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(50ms)) {
        pane = lines(output_of(tmux + "capture-pane -p -t 0"));
        for (top = 0; top < pane.size() && pane[top].rfind("emulated", 0) != 0; ++top) {
        }
        if (top + 20 < pane.size() && rtrim(pane[top + 8]) == rtrim(rows[7])) break;
    }
    std::system((tmux + "kill-server 2>/dev/null").c_str());
    ASSERT_LT(top + 20, pane.size()) << "no status line with 20 rows under it";
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rtrim(pane[top + 1 + r]), rtrim(rows[r])) << "row " << r;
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
