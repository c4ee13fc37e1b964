// Helpers for the link tests: wait (bounded) for a link's bytes, read a descriptor's bytes.
#pragma once

#include "sim/live/serial_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace sim::testing {

inline std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// What the link delivers until want bytes are there, the link closes, or 5 s pass.
inline std::string read_link(SerialLink& link, size_t want) {
    std::string got;
    while (got.size() < want && !link.closed()) {
        pollfd p{link.poll_fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        got += text(link.read_available().bytes);
    }
    return got;
}

// Up to want bytes from fd, waiting at most 5 s for each.
inline std::string read_fd(int fd, size_t want) {
    std::string got;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, want - got.size()));
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

inline void write_all(int fd, const std::string& s) {
    ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

} // namespace sim::testing
