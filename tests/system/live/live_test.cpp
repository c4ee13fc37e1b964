// The shared pieces of the live tests.
#include "live_test.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace live_test {

using namespace std::chrono_literals;

std::vector<std::string> sample_epochs(size_t n) {
    std::vector<std::string> epochs;
    for (const std::string& line : lines(file_text(GPS_DATA_DIR "/sample-1hz.nmea"))) {
        if (line.rfind("$GPGGA", 0) == 0) {
            if (epochs.size() == n) break;
            epochs.emplace_back();
        }
        if (!epochs.empty()) epochs.back() += line + "\r\n";
    }
    return epochs;
}

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> file_screen(const std::string& text) {
    const std::string path = write_file(scratch_dir("file"), "input.nmea", text);
    SimProcess sim({GPS_FIRMWARE_ELF, "--nmea", path, "--seconds", "20", "--text", "--quiet"});
    EXPECT_EQ(sim.wait(30s), 0) << sim.err();
    return lines(sim.out());
}

void feed_epochs(const std::vector<std::string>& epochs,
                 const std::function<void(const std::string&)>& send) {
    // At --speed 5: the board is some 7 s into its run (well past its two seconds of splash
    // even when it was slow to start), listening, when the first epoch comes, and the epochs
    // are one emulated second apart, as from a 1 Hz receiver. A board under the sanitizers
    // keeps up with 5 times real time but not always with 10, and a board that lags takes
    // the epochs back to back and loses what comes while it draws.
    std::this_thread::sleep_for(1500ms);
    for (const std::string& e : epochs) {
        send(e);
        std::this_thread::sleep_for(200ms);
    }
}

std::string one_page_input() {
    return write_file(scratch_dir("one-page"), "epoch.nmea", sample_epochs(1)[0]);
}

std::string with_checksum(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

RawPty::RawPty() {
    char path[64];
    if (::openpty(&master_, &slave_, path, nullptr, nullptr) != 0) return;
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    path_ = path;
}

RawPty::~RawPty() {
    close();
}

void RawPty::close() {
    for (int* fd : {&master_, &slave_})
        if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

TcpListener::TcpListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
}

TcpListener::~TcpListener() {
    ::close(fd_);
}

int TcpListener::accept() {
    return ::accept(fd_, nullptr, nullptr);
}

} // namespace live_test

void LiveRun::SetUp() {
    if (::access(GPS_FIRMWARE_ELF, R_OK) != 0)
        GTEST_SKIP() << "no firmware image at " GPS_FIRMWARE_ELF;
}
