// A debugger's side of the remote protocol as bytes on a loopback socket, for the tests that
// send packets GDB would not: each exchange sends one packet and returns the reply's payload.
#pragma once

#include "sim/gdb/connection.h"
#include "sim/gdb/rsp_codec.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/socket.h>

namespace sim::gdb {

class RawClient {
  public:
    explicit RawClient(uint16_t port) {
        Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the server");
        connection_.emplace(std::move(socket));
    }

    void send_bytes(std::string_view bytes) { connection_->send(bytes); }
    // The payload of the next packet from the server, "-" for a nack.
    std::string reply() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto in = take_incoming(buffer_)) {
                if (in->kind == Incoming::Kind::nack) return "-";
                if (in->kind == Incoming::Kind::packet) return in->payload;
            }
            const auto before = buffer_.size();
            if (!connection_->receive(buffer_, 100)) return "<closed>";
            raw_ += buffer_.substr(before);
        }
        return "<timeout>";
    }
    // Sends the payload as it is (binary data already escaped, as GDB escapes it).
    std::string exchange(std::string_view payload) {
        char sum[3];
        std::snprintf(sum, sizeof sum, "%02x", checksum(payload));
        send_bytes("$" + std::string(payload) + "#" + sum);
        return reply();
    }
    void close() { connection_.reset(); }
    // Every byte received so far, acks included.
    std::string& raw() { return raw_; }

  private:
    std::optional<Connection> connection_;
    std::string buffer_;
    std::string raw_;
};

} // namespace sim::gdb
