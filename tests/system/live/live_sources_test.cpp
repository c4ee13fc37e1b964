// Live NMEA sources fed as a 1 Hz receiver feeds them (a loopback TCP server, a pty pair, the
// board's own pty, standard input): the page at the end is the one the same bytes from a
// file make, the run ends cleanly on Ctrl-C or at the end of the input.
#include "live_test.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace live_test {
namespace {

using namespace std::chrono_literals;

constexpr size_t epochs_fed = 12;

std::string joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts)
        all += p;
    return all;
}

void send_all(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST_F(LiveRun, ATcpSourceShowsWhatTheFileShows) {
    const std::vector<std::string> epochs = sample_epochs(epochs_fed);
    TcpListener server;
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", "tcp:127.0.0.1:" + std::to_string(server.port()),
                    "--speed", "5", "--text"});
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    feed_epochs(epochs, [&](const std::string& e) { send_all(peer, e); });
    ::close(peer);

    ASSERT_EQ(sim.wait(20s), 0) << sim.err();
    EXPECT_EQ(lines(sim.out()), file_screen(joined(epochs)));
    EXPECT_NE(sim.err().find("(end of input)"), std::string::npos) << sim.err();
    EXPECT_EQ(lines(sim.out())[7].substr(0, 8), "23:59:41") << "the 12th epoch is 20:29:41 UTC";
}

// A serial device: one end of a pty pair the test holds, as a receiver's USB port.
TEST_F(LiveRun, ASerialDeviceRunEndsCleanlyOnCtrlC) {
    const std::vector<std::string> epochs = sample_epochs(epochs_fed);
    RawPty device;
    ASSERT_FALSE(device.path().empty());
    const std::string png = scratch_dir("device") + "/end.png";
    SimProcess sim(
        {GPS_FIRMWARE_ELF, "--nmea", device.path(), "--speed", "5", "--text", "--png", png});
    feed_epochs(epochs, [&](const std::string& e) { send_all(device.master(), e); });
    std::this_thread::sleep_for(1s); // five emulated seconds to draw the last page
    sim.interrupt();

    ASSERT_EQ(sim.wait(10s), 0) << sim.err();
    EXPECT_EQ(lines(sim.out()), file_screen(joined(epochs)));
    EXPECT_NE(sim.err().find("(stopped)"), std::string::npos) << sim.err();
    EXPECT_EQ(file_text(png).substr(1, 3), "PNG") << "--png is written on Ctrl-C";
}

TEST_F(LiveRun, ItsPtyTakesWhatAnotherProgramWrites) {
    const std::vector<std::string> epochs = sample_epochs(epochs_fed);
    SimProcess sim({GPS_FIRMWARE_ELF, "--pty", "--speed", "5", "--text"});
    const std::optional<std::string> line = sim.stderr_line("gps-display-sim: USART0 on ", 5s);
    ASSERT_TRUE(line) << sim.err();
    const std::string path = line->substr(line->rfind(' ') + 1);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << path;
    feed_epochs(epochs, [&](const std::string& e) { send_all(fd, e); });
    ::close(fd);
    std::this_thread::sleep_for(1s); // five emulated seconds to draw the last page
    EXPECT_FALSE(sim.wait(0ms)) << "the pty stays open when its writer goes";
    sim.interrupt();

    ASSERT_EQ(sim.wait(10s), 0) << sim.err();
    EXPECT_EQ(lines(sim.out()), file_screen(joined(epochs)));
}

TEST_F(LiveRun, Usart1TakesItsOwnLineAndRefusesWhatIsNotOne) {
    SimProcess bridged({GPS_FIRMWARE_ELF, "--usart1", "pty", "--seconds", "1", "--speed", "10"});
    EXPECT_TRUE(bridged.stderr_line("gps-display-sim: USART1 on /dev/pts/", 5s)) << bridged.err();
    EXPECT_EQ(bridged.wait(10s), 0) << bridged.err();

    SimProcess refused({GPS_FIRMWARE_ELF, "--usart1", GPS_DATA_DIR "/sample-1hz.nmea"});
    EXPECT_EQ(refused.wait(10s), 1);
    EXPECT_NE(refused.err().find("--usart1: "), std::string::npos) << refused.err();
    EXPECT_NE(refused.err().find("is not a live line"), std::string::npos) << refused.err();
}

// --rx-noise on a live line as on a file: the receiver's bit errors spoil the sentences, and
// the pages they would have made are not drawn.
TEST_F(LiveRun, LineFaultsApplyToALiveLine) {
    const std::vector<std::string> epochs = sample_epochs(epochs_fed);
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", "-", "--speed", "5", "--pages", "-", "--rx-noise",
                    "0.01", "--seed", "3"});
    feed_epochs(epochs, [&](const std::string& e) { sim.write_stdin(e); });
    sim.close_stdin();
    ASSERT_EQ(sim.wait(20s), 0) << sim.err();
    const std::string file = write_file(scratch_dir("noise"), "input.nmea", joined(epochs));
    SimProcess clean({GPS_FIRMWARE_ELF, "--nmea", file, "--pages", "-", "--quiet"});
    ASSERT_EQ(clean.wait(20s), 0) << clean.err();
    EXPECT_LT(lines(sim.out()).size() * 2, lines(clean.out()).size()) << sim.out();
}

TEST_F(LiveRun, StandardInputShowsTheFirstPageBeforeEnding) {
    const std::string dir = scratch_dir("stdin");
    SimProcess blank({GPS_FIRMWARE_ELF, "--seconds", "4", "--png", dir + "/blank.png", "--quiet"});
    ASSERT_EQ(blank.wait(20s), 0) << blank.err();
    const std::string nothing = file_text(dir + "/blank.png");

    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", "-", "--speed", "10", "--png-every", "0.5",
                    dir + "/shots", "--quiet"});
    const auto shot = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "/shots/screen-%05d.png", n);
        return dir + name;
    };
    // Nothing is sent before the board is 4 s in (shot 8 is complete once shot 9 exists).
    for (int i = 0; i < 1000 && file_text(shot(9)).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(file_text(shot(8)), nothing) << "shot 8 is not the screen at 4 s without input";
    for (const std::string& epoch : sample_epochs(3))
        for (const std::string& sentence : lines(epoch)) {
            sim.write_stdin(sentence + "\n");
            std::this_thread::sleep_for(10ms);
        }
    // The input stays open; the page must come all the same.
    bool page_shown = false;
    for (int n = 10; n < 200 && !page_shown && !sim.wait(0ms); ++n) {
        while (file_text(shot(n + 1)).empty() && !sim.wait(0ms))
            std::this_thread::sleep_for(10ms);
        page_shown = file_text(shot(n)) != nothing;
    }
    EXPECT_TRUE(page_shown) << "no page while the input was open";
    EXPECT_FALSE(sim.wait(0ms)) << "the run ended with its input still open: " << sim.err();
    sim.close_stdin();
    EXPECT_EQ(sim.wait(20s), 0) << sim.err();
}

} // namespace
} // namespace live_test
