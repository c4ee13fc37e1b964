// The run in its window under Xvfb: the window shows what --png writes at the end, scaled, and
// closing it ends the run as Ctrl-C does. These run alone (CTest RUN_SERIAL): a window that
// has to appear and be redrawn against a wall clock is no test for a machine loaded by a
// dozen other tests.
#include "live_test.h"
#include "tests/support/output_of.h"

#include "../../sim/window/x_client.h"
#include "../../sim/window/xvfb_display.h"

#include <optional>
#include <thread>

namespace live_test {
namespace {

using namespace std::chrono_literals;

using test_support::output_of;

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

// Without --seconds the window on a file is not cut at the 10 s default: it goes on until the
// file is used up and the firmware waits, and the run ends there by itself.
TEST_F(LiveRun, TheWindowOnAFileStaysUntilTheInputIsUsedUp) {
    if (!sim::testing::XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    sim::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    const std::string png = scratch_dir("window-file") + "/end.png";
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", GPS_DATA_DIR "/sample-1hz.nmea", "--pace", "poll",
                    "--window", "--speed", "20", "--png", png});
    ASSERT_EQ(sim.wait(120s), 0) << sim.err();
    const std::string err = sim.err();
    const size_t at = err.find(" s emulated, ");
    ASSERT_NE(at, std::string::npos) << err;
    // The sample's last page is drawn at 33.7 s, with the poll pace's timing.
    EXPECT_GT(std::stod(err.substr(err.rfind(' ', at - 1) + 1)), 33.0) << err;
    EXPECT_NE(err.find("(the firmware waits for ever"), std::string::npos) << err;
    EXPECT_EQ(file_text(png).substr(1, 3), "PNG");
}

TEST_F(LiveRun, ClosingTheWindowEndsTheRunAsCtrlCDoes) {
    if (!sim::testing::XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    sim::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    const std::string png = scratch_dir("close") + "/end.png";
    SimProcess sim({GPS_FIRMWARE_ELF, "--window", "--seconds", "60", "--png", png});
    // The window found first can be replaced as the window's renderer starts: the request is
    // sent again to the window on the screen until the run ends.
    std::optional<int> status;
    bool found = false;
    for (int i = 0; i < 60 && !status; ++i) {
        std::string title;
        if (const unsigned long window = sim::testing::find_window("gps-display-sim", &title)) {
            found = true;
            sim::testing::request_close(window);
        }
        status = sim.wait(found ? 500ms : 100ms);
    }
    ASSERT_TRUE(found) << "no window; " << sim.err();
    ASSERT_EQ(status, 0) << sim.err();
    EXPECT_NE(sim.err().find("(window closed)"), std::string::npos) << sim.err();
    EXPECT_EQ(file_text(png).substr(1, 3), "PNG") << "--png is written when the window closes";
}

// The window beside the debugger: its title says "halted" while the board waits for one,
// and the run's time and speed once the debugger lets it go.
TEST_F(LiveRun, TheWindowSaysHaltedUnderTheDebugger) {
    if (!sim::testing::XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    sim::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", GPS_DATA_DIR "/sample-1hz.nmea", "--window",
                    "--gdb", "0", "--quiet"});
    const auto title_with = [&](const std::string& part) {
        std::string title;
        for (int i = 0; i < 500; ++i, std::this_thread::sleep_for(20ms))
            if (sim::testing::find_window("gps-display-sim", &title) &&
                title.find(part) != std::string::npos)
                return title;
        return "no title with \"" + part + "\", last: " + title;
    };
    EXPECT_EQ(title_with("halted"), "gps-display-sim  0.000 s emulated  halted");
    const auto waiting = sim.stderr_line("gdb: waiting for the debugger on 127.0.0.1:", 10s);
    ASSERT_TRUE(waiting) << sim.err();
    const auto port = std::stoi(waiting->substr(waiting->rfind(':') + 1));
    output_of("gdb-multiarch --batch -nx -ex 'target remote 127.0.0.1:" + std::to_string(port) +
              "' -ex detach " GPS_FIRMWARE_ELF " 2>&1");
    EXPECT_NE(title_with("x real time").find("x real time"), std::string::npos);
    sim.interrupt();
    ASSERT_EQ(sim.wait(30s), 0) << sim.err();
}

} // namespace
} // namespace live_test
