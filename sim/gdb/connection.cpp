// Loopback TCP sockets for the debugger, with poll() for timed reads.
#include "sim/gdb/connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim::gdb {
namespace {

// Connections the kernel completes before the server accepts them: a debugger that reconnects
// at once, and second ones to refuse, wait in it rather than for TCP's retries.
constexpr int listen_backlog = 8;

std::runtime_error socket_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket_.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool Connection::receive(std::string& buffer, int timeout_ms) {
    pollfd p{socket_.fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return true;
    if (ready < 0) return false;
    char bytes[4096];
    const ssize_t n = ::recv(socket_.fd(), bytes, sizeof bytes, 0);
    if (n <= 0) return n < 0 && errno == EINTR;
    buffer.append(bytes, static_cast<size_t>(n));
    return true;
}

void Connection::end_sending() {
    ::shutdown(socket_.fd(), SHUT_WR);
}

Listener::Listener(uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (socket_.fd() < 0) throw socket_error("gdb server: socket");
    const int on = 1;
    ::setsockopt(socket_.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        throw socket_error("gdb server: port " + std::to_string(port));
    if (::listen(socket_.fd(), listen_backlog) < 0) throw socket_error("gdb server: listen");
    socklen_t length = sizeof address;
    ::getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

bool Listener::pending(int timeout_ms) const {
    pollfd p{socket_.fd(), POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

Connection Listener::accept() {
    int fd;
    do {
        fd = ::accept(socket_.fd(), nullptr, nullptr);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw socket_error("gdb server: accept");
    // Packets are small and each waits for its answer: send them at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return Connection(Socket(fd));
}

} // namespace sim::gdb
