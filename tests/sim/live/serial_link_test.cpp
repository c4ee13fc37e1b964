// The serial links over real descriptors: a pty pair standing in for a USB serial port, the
// pty the board offers to other programs, and standard input fed through a pipe.
#include "link_io.h"
#include "sim/live/live_links.h"
#include "sim/live/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

namespace sim {
namespace {

using testing::read_fd;
using testing::read_link;
using testing::write_all;

// A pty pair: the slave's path is the "device" the link opens, the master is the receiver.
struct PtyPair {
    UniqueFd master, slave;
    std::string path;
    PtyPair() {
        int m = -1, s = -1;
        char name[256];
        EXPECT_EQ(::openpty(&m, &s, name, nullptr, nullptr), 0);
        master = UniqueFd(m);
        slave = UniqueFd(s);
        path = name;
    }
};

termios line_of(int fd) {
    termios t{};
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    return t;
}

void expect_raw_8n1(const termios& t, speed_t speed) {
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "line discipline still cooks bytes";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(::cfgetispeed(&t), speed);
    EXPECT_EQ(::cfgetospeed(&t), speed);
}

TEST(SerialDevice, OpensRaw8n1AndFollowsTheRate) {
    PtyPair port;
    const auto link = open_serial_device(port.path);
    EXPECT_EQ(link->name(), port.path);
    expect_raw_8n1(line_of(port.slave.get()), B9600);
    struct Case {
        unsigned baud;
        speed_t expected;
    };
    // 4807 baud is what a divider near 4800 gives: within a UART's tolerance of B4800.
    for (const Case c : {Case{4800, B4800}, Case{115200, B115200}, Case{4807, B4800}}) {
        link->set_baud(c.baud);
        expect_raw_8n1(line_of(port.slave.get()), c.expected);
    }
}

TEST(SerialDevice, CarriesBytesBothWaysUntouched) {
    PtyPair port;
    const auto link = open_serial_device(port.path);
    // CR, LF, ^C and ^S would all be eaten or changed by a cooked line.
    const std::string in = "$GPGGA,1\r\n\x03\x13\x11";
    write_all(port.master.get(), in);
    EXPECT_EQ(read_link(*link, in.size()), in);
    const std::string out = "PMTK\r\n\n";
    link->write({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
    EXPECT_EQ(read_fd(port.master.get(), out.size()), out);
    EXPECT_FALSE(link->closed());
}

TEST(SerialDevice, RefusesARateItDoesNotOffer) {
    PtyPair port;
    const auto link = open_serial_device(port.path);
    try {
        link->set_baud(7000);
        FAIL() << "7000 baud accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  port.path + ": 7000 baud is not a rate the serial port offers");
    }
}

TEST(SerialDevice, ErrorsNameThePath) {
    struct Case {
        const char* path;
        const char* message;
    };
    for (const Case c :
         {Case{"/nonexistent/ttyUSB9",
               "/nonexistent/ttyUSB9: cannot open: No such file or directory"},
          Case{"/dev/null", "/dev/null: not a serial port: Inappropriate ioctl for device"},
          Case{"/etc/hostname", "/etc/hostname: not a character device"}}) {
        try {
            open_serial_device(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Pty, ReachesTheBoardBothWaysAndShowsTheRate) {
    const auto link = open_pty();
    UniqueFd tool(::open(link->name().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_GE(tool.get(), 0) << link->name();
    expect_raw_8n1(line_of(tool.get()), B9600);

    write_all(tool.get(), "$GPRMC,2\r\n");
    EXPECT_EQ(read_link(*link, 10), "$GPRMC,2\r\n");
    const std::string out = "ok\n";
    link->write({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
    EXPECT_EQ(read_fd(tool.get(), out.size()), out) << "no echo, no CR added";

    link->set_baud(38400);
    expect_raw_8n1(line_of(tool.get()), B38400);
}

TEST(Pty, StaysOpenWhenAFeederLeavesAndTakesTheNext) {
    const auto link = open_pty();
    for (const char* line : {"first\n", "second\n"}) {
        UniqueFd tool(::open(link->name().c_str(), O_RDWR | O_NOCTTY));
        write_all(tool.get(), line);
        EXPECT_EQ(read_link(*link, std::string(line).size()), line);
    }
    EXPECT_TRUE(link->read_available().bytes.empty());
    EXPECT_FALSE(link->closed());
}

// Standard input replaced by a pipe for the test's lifetime.
class StdinPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        saved_ = UniqueFd(::dup(STDIN_FILENO));
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        writer_ = UniqueFd(fds[1]);
    }
    void TearDown() override { ::dup2(saved_.get(), STDIN_FILENO); }
    UniqueFd saved_, writer_;
};

// The board reads no more than its line can carry: the rest stays in the pipe, where the
// writer meets it as a full pipe, and the count of what waits is there for the summary.
TEST_F(StdinPipe, ReadsNoMoreThanAskedAndTellsWhatWaits) {
    const auto link = open_stdin_link();
    write_all(writer_.get(), std::string(100, 'x'));
    EXPECT_EQ(link->read_available(30).bytes.size(), 30u);
    EXPECT_EQ(link->waiting(), 70u);
    EXPECT_EQ(link->read_available(0).bytes.size(), 0u);
    EXPECT_EQ(link->read_available().bytes.size(), 70u);
    EXPECT_EQ(link->waiting(), 0u);
}

TEST_F(StdinPipe, DeliversEachLineWhenItArrivesNotAtTheEnd) {
    const auto link = open_stdin_link();
    EXPECT_TRUE(link->read_available().bytes.empty()) << "read before anything was written";
    for (const std::string line : {"$GPGGA,1\r\n", "$GPVTG,2\r\n"}) {
        write_all(writer_.get(), line); // the writer pauses here: the pipe stays open
        EXPECT_EQ(read_link(*link, line.size()), line);
        EXPECT_FALSE(link->closed());
    }
    writer_.reset();
    EXPECT_EQ(read_link(*link, 1), "");
    EXPECT_TRUE(link->closed());
}

TEST(LiveLinkNames, TellLiveSourcesFromFiles) {
    PtyPair port;
    struct Case {
        std::string spec;
        bool live;
    };
    for (const Case& c : {Case{"-", true}, Case{"tcp:localhost:2947", true}, Case{port.path, true},
                          Case{"/etc/hostname", false}, Case{"data/sample-1hz.nmea", false}})
        EXPECT_EQ(names_live_link(c.spec), c.live) << c.spec;
    EXPECT_EQ(open_live_link(port.path)->name(), port.path);
    EXPECT_EQ(open_live_link("-")->name(), "-");
}

} // namespace
} // namespace sim
