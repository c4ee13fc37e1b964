// The HTTP server under its limits: every connection is looked at before cpp-httplib reads it,
// so slow or hostile clients cannot hold the workers that the driving page's requests need.
// A connection beyond the cap is answered 503 at once; a request whose head (and body) is not
// all there within the head timeout is answered 408; a head too long or with too many lines
// 431; a Host that names another site 421 (a page elsewhere, its name rebound to this machine,
// must not reach the board through the user's browser). Each connection carries one request.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sim::web {

struct ServerLimits {
    int connections = 32;                         // at once, each with a worker of its own
    std::chrono::milliseconds head_timeout{2000}; // for the whole request to arrive
    std::chrono::milliseconds io_timeout{2000};   // for each read and write after that
    std::size_t head_bytes = 16 * 1024;           // request line and headers
    std::size_t header_lines = 64;
    std::size_t header_line_bytes = 8 * 1024;
    std::size_t body_bytes = 64 * 1024;
    // Connections the kernel holds until they are taken: a burst of clients beyond it waits
    // a second for its retry (the library listens with 5).
    int backlog = 128;
};

class GuardedServer final : public httplib::Server {
  public:
    // host_allowed: whether a request's Host (its name or address, without the port) names
    // this server; requests without a Host pass.
    GuardedServer(ServerLimits limits, std::function<bool(std::string_view)> host_allowed);

    // Once bound: the listening socket's queue widened to the limits' backlog, and the address
    // it is bound to, as numbers ("127.0.0.1", "::1").
    std::string bound();
    // Ends every open connection at once (a stream, a slow client), for a prompt stop.
    void close_connections();

  private:
    bool process_and_close_socket(socket_t sock) override;
    // 0 when the request is all there and within the limits; otherwise the status to answer
    // with and the reason in why (status -1: the client went away, nothing to answer).
    int vet(socket_t sock, std::string& why) const;

    ServerLimits limits_;
    std::function<bool(std::string_view)> host_allowed_;
    std::atomic<bool> closing_{false};
    std::mutex sockets_mutex_;
    std::set<socket_t> sockets_;
};

} // namespace sim::web
