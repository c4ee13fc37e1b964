// gdb-multiarch beside every live source: under --gdb the board reads its line at the pace
// asked, a run whose input has ended goes on for the next debugger, and Ctrl-C ends it with
// its outputs, as without a debugger.
#include "live_test.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/support/output_of.h"

#include <fcntl.h>
#include <future>
#include <regex>
#include <thread>
#include <unistd.h>

namespace live_test {
namespace {

using namespace std::chrono_literals;

enum class Kind { tcp, serial_device, own_pty, standard_input };

struct Source {
    const char* name;
    Kind kind;
};

const Source sources[] = {
    {"Tcp", Kind::tcp},
    {"Device", Kind::serial_device},
    {"Pty", Kind::own_pty},
    {"Stdin", Kind::standard_input},
};

void PrintTo(const Source& source, std::ostream* os) {
    *os << source.name;
}

// One live source of a run, opened as the test's side of it: a loopback server, a pty pair,
// the board's own pty or its standard input.
class Feed {
  public:
    explicit Feed(Kind kind) : kind_(kind) {}
    ~Feed() { close(); }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    std::vector<std::string> args() const {
        switch (kind_) {
        case Kind::tcp:
            return {"--nmea", server_.spec()};
        case Kind::serial_device:
            return {"--nmea", device_.path()};
        case Kind::own_pty:
            return {"--pty"};
        case Kind::standard_input:
            return {"--nmea", "-"};
        }
        return {};
    }
    // Once the run has started: the test's end of the line.
    void connect(SimProcess& sim) {
        sim_ = &sim;
        if (kind_ == Kind::tcp) fd_ = server_.accept();
        if (kind_ == Kind::serial_device) fd_ = device_.master();
        if (kind_ == Kind::own_pty) {
            const auto line = sim.stderr_line("gps-display-sim: USART0 on ", 10s);
            ASSERT_TRUE(line) << sim.err();
            fd_ = ::open(line->substr(line->rfind(' ') + 1).c_str(), O_WRONLY | O_NOCTTY);
        }
        if (kind_ != Kind::standard_input) {
            ASSERT_GE(fd_, 0);
        }
    }
    void send(const std::string& text) {
        if (kind_ == Kind::standard_input) return sim_->write_stdin(text);
        ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close() {
        if (kind_ == Kind::standard_input && sim_) sim_->close_stdin();
        if (kind_ == Kind::serial_device) {
            fd_ = -1;
            device_.close();
        }
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

  private:
    Kind kind_;
    TcpListener server_;
    RawPty device_;
    int fd_ = -1;
    SimProcess* sim_ = nullptr;
};

std::string joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts)
        all += p;
    return all;
}

// The emulated seconds of `monitor cycles`: "N cycles, S s emulated".
std::optional<double> emulated(const std::string& gdb_out) {
    std::smatch m;
    if (!std::regex_search(gdb_out, m, std::regex("\n[0-9]+ cycles, ([0-9.]+) s emulated\n")))
        return std::nullopt;
    return std::stod(m[1]);
}

class TheDebugger : public LiveRun, public ::testing::WithParamInterface<Source> {};

TEST_P(TheDebugger, ReadsItsLine) {
    const std::vector<std::string> epochs = sample_epochs(12);
    Feed feed(GetParam().kind);
    std::vector<std::string> args = {GPS_FIRMWARE_ELF, "--gdb", "0", "--speed", "5", "--text"};
    for (const std::string& a : feed.args())
        args.push_back(a);
    const auto started = std::chrono::steady_clock::now();
    SimProcess sim(args);
    const auto waiting = sim.stderr_line("gdb: waiting for the debugger on 127.0.0.1:", 10s);
    ASSERT_TRUE(waiting) << sim.err();
    const auto port = static_cast<uint16_t>(std::stoi(waiting->substr(waiting->rfind(':') + 1)));
    feed.connect(sim);

    // The first debugger lets the board run while the receiver sends, then stops it.
    auto first = std::async(std::launch::async, [&] {
        return sim::gdb::run_gdb(port, "continue\nmonitor cycles\ndetach\n",
                                 "timeout --foreground -s INT 6 ", GPS_FIRMWARE_ELF);
    });
    feed_epochs(epochs, [&](const std::string& e) { feed.send(e); });
    const std::string first_out = first.get();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto first_at = emulated(first_out);
    ASSERT_TRUE(first_at) << first_out << sim.err();
    EXPECT_LE(*first_at, 5 * wall) << "--speed 5 not kept under the debugger";
    EXPECT_GT(*first_at, 5.0) << first_out;

    // The input ends; the run does not, and the next debugger halts the board further on.
    feed.close();
    EXPECT_FALSE(sim.wait(2500ms)) << "the run ended with its input: " << sim.err();
    const std::string second =
        sim::gdb::run_gdb(port, "monitor cycles\ndetach\n", "", GPS_FIRMWARE_ELF);
    const auto second_at = emulated(second);
    ASSERT_TRUE(second_at) << second << sim.err();
    EXPECT_GT(*second_at, *first_at);

    sim.interrupt();
    ASSERT_EQ(sim.wait(20s), 0) << sim.err();
    EXPECT_NE(sim.err().find("(stopped)"), std::string::npos) << sim.err();
    EXPECT_EQ(lines(sim.out()), file_screen(joined(epochs)));
}

// The page served beside the debugger says the board is halted while it waits for one, and
// runs on (its time going, --png-every writing) once the debugger lets it go.
TEST_F(LiveRun, ThePageSaysHaltedUnderTheDebugger) {
    const std::string dir = scratch_dir("gdb-page");
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", GPS_DATA_DIR "/sample-1hz.nmea", "--gdb", "0",
                    "--serve", "0", "--speed", "5", "--png-every", "1", dir + "/shots"});
    const auto served = sim.stderr_line("gps-display-sim: serving the board on ", 10s);
    const auto waiting = sim.stderr_line("gdb: waiting for the debugger on 127.0.0.1:", 10s);
    ASSERT_TRUE(served && waiting) << sim.err();
    std::string url = served->substr(served->rfind(' ') + 1);
    if (url.back() == '/') url.pop_back();
    const auto status = [&] {
        const std::string events =
            test_support::output_of("curl -s -N --max-time 1 " + url + "/events");
        const auto at = events.rfind("\"halted\":");
        return at == std::string::npos ? std::string("none") : events.substr(at + 9, 4);
    };
    EXPECT_EQ(status(), "true");
    EXPECT_TRUE(file_text(dir + "/shots/screen-00001.png").empty()) << "time went on halted";

    const auto port = static_cast<uint16_t>(std::stoi(waiting->substr(waiting->rfind(':') + 1)));
    sim::gdb::run_gdb(port, "detach\n", "", GPS_FIRMWARE_ELF);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(status(), "fals");
    EXPECT_FALSE(file_text(dir + "/shots/screen-00002.png").empty()) << sim.err();
    sim.interrupt();
    ASSERT_EQ(sim.wait(20s), 0) << sim.err();
    EXPECT_NE(sim.err().find("(stopped)"), std::string::npos) << sim.err();
}

INSTANTIATE_TEST_SUITE_P(LiveRun, TheDebugger, ::testing::ValuesIn(sources),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace live_test
