// The real binary under abuse: a TCP sender far faster than the line is held back and the
// run's memory stays small; a slow pace, Ctrl-C and SIGTERM end the run at once; --png-every
// stops at its file limit; --serve takes every spelling of the loopback address as this
// machine (no warning meant for other networks).
#include "live_test.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace live_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A sender at 10 MB/s for three wall seconds, the line taking 9600 baud times ten: the board
// reads only what its line carries, the rest stays in the socket and the sender is held back.
TEST_F(LiveRun, ATcpSourceFasterThanTheLineIsHeldBack) {
    // The bound is on the board's own memory: under AddressSanitizer its quarantine of freed
    // blocks (256 MB unless told) would count too.
    ::setenv("ASAN_OPTIONS", "quarantine_size_mb=8", 1);
    TcpListener listener;
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", listener.spec(), "--speed", "10"});
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    const std::string chunk(100'000, '$');
    size_t accepted = 0;
    double peak_mb = 0;
    const auto start = Clock::now();
    for (int tick = 0; tick < 300 && Clock::now() - start < 3s; ++tick) {
        const ssize_t n = ::send(peer, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) accepted += static_cast<size_t>(n);
        peak_mb = std::max(peak_mb, sim.resident_mb());
        std::this_thread::sleep_for(10ms);
    }
    sim.interrupt();
    ASSERT_EQ(sim.wait(10s), 0) << sim.err();
    ::close(peer);
    EXPECT_LT(accepted, size_t{8'000'000}) << "30 MB offered; only the sockets' buffers may fill";
    EXPECT_LT(peak_mb, 100.0);
    EXPECT_NE(sim.err().find("never sent (the source outran the line)"), std::string::npos)
        << sim.err();
}

struct StopCase {
    const char* what;
    std::vector<std::string> args;
    bool sigterm;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.what;
}

class Stops : public LiveRun, public ::testing::WithParamInterface<StopCase> {};

// A run that sleeps for its pace or writes a PNG per emulated millisecond still ends soon after
// the signal, with its outputs (an unbounded wait here would be the fault).
TEST_P(Stops, SoonAfterTheSignal) {
    std::vector<std::string> args{GPS_FIRMWARE_ELF};
    const std::string dir = scratch_dir(GetParam().what);
    for (const std::string& a : GetParam().args)
        args.push_back(a == "DIR" ? dir + "/shots" : a);
    SimProcess sim(args);
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(sim.wait(0ms)) << sim.err();
    const auto signalled = Clock::now();
    GetParam().sigterm ? sim.terminate() : sim.interrupt();
    ASSERT_EQ(sim.wait(5s), 0) << sim.err();
    EXPECT_LT(Clock::now() - signalled, 3s);
    EXPECT_NE(sim.err().find("(stopped)"), std::string::npos) << sim.err();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Stops,
    ::testing::Values(StopCase{"slowest_speed",
                               {"--nmea", GPS_DATA_DIR "/sample-1hz.nmea", "--speed", "0.001"},
                               false},
                      StopCase{"png_each_millisecond",
                               {"--png-every", "0.001", "DIR", "--seconds", "1000"},
                               true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LiveRun, PngEveryStopsAtItsLimit) {
    const std::string dir = scratch_dir("png-limit");
    SimProcess sim({GPS_FIRMWARE_ELF, "--png-every", "0.001", dir + "/shots", "--png-limit", "30",
                    "--seconds", "0.5", "--quiet"});
    ASSERT_EQ(sim.wait(30s), 0) << sim.err();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/shots"))
        files += entry.path().extension() == ".png";
    EXPECT_EQ(files, 30u);
    EXPECT_NE(sim.err().find("--png-every: stopped at 30 files (--png-limit)"), std::string::npos)
        << sim.err();
}

struct ServeHost {
    const char* host;
    bool warned;
};

class Loopback : public LiveRun, public ::testing::WithParamInterface<ServeHost> {};

// The address bound decides: "127.1", "0x7f000001", "localhost" and "" are this machine. (The
// warning itself needs an address off the machine, which a test does not open.)
TEST_P(Loopback, BringsNoWarning) {
    SimProcess sim({GPS_FIRMWARE_ELF, "--serve", "0", "--serve-host", GetParam().host, "--seconds",
                    "0.2", "--speed", "10", "--quiet"});
    ASSERT_EQ(sim.wait(20s), 0) << sim.err();
    EXPECT_NE(sim.err().find("serving the board on http://"), std::string::npos) << sim.err();
    EXPECT_EQ(sim.err().find("anyone who reaches") != std::string::npos, GetParam().warned)
        << sim.err();
}

INSTANTIATE_TEST_SUITE_P(ServeHost, Loopback,
                         ::testing::Values(ServeHost{"127.0.0.1", false}, ServeHost{"127.1", false},
                                           ServeHost{"0x7f000001", false},
                                           ServeHost{"localhost", false}, ServeHost{"", false}),
                         [](const auto& info) {
                             std::string name = *info.param.host ? info.param.host : "empty";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace live_test
