// Non-blocking reads and writes on the host descriptors behind a serial link.
#include "sim/live/serial_link.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// A socket whose peer has gone must not raise SIGPIPE and end the whole run.
ssize_t send_some(int fd, const uint8_t* data, size_t size) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || errno != ENOTSOCK) return n;
    return ::write(fd, data, size);
}

} // namespace

SerialLink::SerialLink(std::string name, int read_fd, int write_fd)
    : name_(std::move(name)), read_fd_(read_fd), write_fd_(write_fd) {}

SerialLink::Arrival SerialLink::read_available(size_t at_most) {
    Arrival arrival{{}, Clock::now()};
    // poll() before each read, so a descriptor we do not own (standard input) can stay in
    // blocking mode and still never block us.
    while (!closed_ && arrival.bytes.size() < at_most && readable(read_fd_)) {
        uint8_t buffer[4096];
        const size_t want = std::min(sizeof buffer, at_most - arrival.bytes.size());
        const ssize_t n = ::read(read_fd_, buffer, want);
        if (n > 0) {
            arrival.bytes.insert(arrival.bytes.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        closed_ = true; // EOF, or EIO from a device that went away
    }
    return arrival;
}

size_t SerialLink::waiting() const {
    int n = 0;
    return !closed_ && ::ioctl(read_fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

void SerialLink::write(std::span<const uint8_t> bytes) {
    size_t sent = 0;
    while (write_fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = send_some(write_fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN) closed_ = true; // peer reset the connection
            return;
        }
    }
}

void SerialLink::set_baud(unsigned) {}

} // namespace sim
