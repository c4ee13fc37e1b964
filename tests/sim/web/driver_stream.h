// A page's event stream opened over a plain socket, for tests that act as the driving page
// without a browser: it reads the stream's first event for its token and claims control.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace sim::web::test {

class DriverStream {
  public:
    explicit DriverStream(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect to the web server");
        const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            throw std::runtime_error("cannot send to the web server");
        const std::string key = "\"token\":\"";
        std::string seen;
        char buffer[4096];
        while (seen.find('"', seen.find(key) == std::string::npos
                                  ? seen.size()
                                  : seen.find(key) + key.size()) == std::string::npos) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) throw std::runtime_error("the event stream ended before its token");
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t begin = seen.find(key) + key.size();
        token_ = seen.substr(begin, seen.find('"', begin) - begin);
    }
    ~DriverStream() { close(fd_); }
    DriverStream(const DriverStream&) = delete;
    DriverStream& operator=(const DriverStream&) = delete;

    const std::string& token() const { return token_; }

  private:
    int fd_;
    std::string token_;
};

} // namespace sim::web::test
