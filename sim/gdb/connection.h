// The debugger's TCP connection on the loopback interface: a listening socket and one accepted
// connection, each closing its descriptor when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::gdb {

class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    ~Socket();
    int fd() const { return fd_; }

  private:
    int fd_;
};

class Connection {
  public:
    explicit Connection(Socket socket) : socket_(std::move(socket)) {}

    // False once the peer has gone.
    bool send(std::string_view bytes);
    // Appends what arrives within `timeout_ms` (-1: wait) to `buffer`. False when the peer
    // closed the connection; true with nothing appended on a timeout.
    bool receive(std::string& buffer, int timeout_ms);
    // Sends the peer an end of stream; what it still sends can be read.
    void end_sending();

  private:
    Socket socket_;
};

class Listener {
  public:
    // Listens on 127.0.0.1:port; port 0 takes any free port. Throws std::runtime_error.
    explicit Listener(uint16_t port);
    uint16_t port() const { return port_; }
    // True when a connection waits to be accepted (within `timeout_ms`; 0: just look).
    bool pending(int timeout_ms) const;
    Connection accept();

  private:
    Socket socket_;
    uint16_t port_;
};

} // namespace sim::gdb
