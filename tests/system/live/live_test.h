// What the live tests share: the sample cut into epochs as a receiver sends them, a screen
// from the same bytes read from a file, and the fixture that skips without the firmware.
#pragma once

#include "sim_process.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace live_test {

// "$BODY*CS\r\n": a sentence with its checksum and line end.
std::string with_checksum(const std::string& body);
// The first n epochs of data/sample-1hz.nmea (each from a GGA sentence to the next).
std::vector<std::string> sample_epochs(size_t n);
// A file in dir with the given text; its path.
std::string write_file(const std::string& dir, const std::string& name, const std::string& text);
// The --text rows of a run of text from a file at the receiver's pace, long enough for the
// last page to be drawn.
std::vector<std::string> file_screen(const std::string& text);
// Sends the epochs as a receiver would, a tenth of a wall second apart (one emulated second
// at --speed 10), after a wall second for the board to start up.
void feed_epochs(const std::vector<std::string>& epochs,
                 const std::function<void(const std::string&)>& send);
// A file of the sample's first epoch: paced by the firmware's polls, its page is drawn within
// the first emulated seconds and stays.
std::string one_page_input();

// A pty pair whose slave end is raw, as a receiver's USB port: the test writes the master,
// the board opens `path`. Both ends close with it.
class RawPty {
  public:
    RawPty();
    ~RawPty();
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;
    int master() const { return master_; }
    const std::string& path() const { return path_; }
    void close();

  private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

// A listening loopback socket on a port the kernel picks, for a board's --nmea tcp: source.
class TcpListener {
  public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    int port() const { return port_; }
    std::string spec() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    int accept();

  private:
    int fd_;
    int port_ = 0;
};

} // namespace live_test

class LiveRun : public ::testing::Test {
  protected:
    void SetUp() override;
};
