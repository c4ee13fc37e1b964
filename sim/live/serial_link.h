// A live serial line between the host and a UART of the virtual board: the bytes that reach
// the host (a receiver on a USB port, a TCP stream, a pty, standard input) and the bytes the
// board's TXD sends back. Nothing here blocks, so the run loop can poll it between slices.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

class SerialLink {
  public:
    using Clock = std::chrono::steady_clock;
    struct Arrival {
        std::vector<uint8_t> bytes; // empty when nothing has arrived
        Clock::time_point at;       // when the host read them
    };

    virtual ~SerialLink() = default;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // The bytes that have arrived since the last call, at most at_most of them, without
    // waiting; the rest stay with the host (a socket's or a pty's sender then waits, as on a
    // cable). At the end of the stream (EOF, peer gone, device unplugged) closed() turns true.
    Arrival read_available(size_t at_most = SIZE_MAX);
    // Bytes the host holds for us that have not been read (0 when it cannot tell).
    size_t waiting() const;
    // What the board transmits. Never waits: bytes the other end cannot take now are dropped,
    // as a UART's bytes are when nothing listens; a source with no way back discards them.
    void write(std::span<const uint8_t> bytes);
    // The line rate the firmware programmed. Only a real serial line (and a pty, whose other
    // end can read it) has one; for a socket or a pipe there is nothing to set.
    virtual void set_baud(unsigned baud);

    bool closed() const { return closed_; }
    // Readable when bytes are waiting (or the stream ended): for poll() while the board idles.
    int poll_fd() const { return read_fd_; }
    // What the user named: "-", "tcp:HOST:PORT", a device path or the pty's path.
    const std::string& name() const { return name_; }

  protected:
    // write_fd < 0: nothing to send to. The descriptors stay owned by the derived class.
    SerialLink(std::string name, int read_fd, int write_fd);

  private:
    std::string name_;
    int read_fd_;
    int write_fd_;
    bool closed_ = false;
};

} // namespace sim
