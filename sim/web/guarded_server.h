// The HTTP server under its limits: every connection is looked at before cpp-httplib reads it,
// so slow or hostile clients cannot hold the workers that the driving page's requests need.
// With every worker busy, a new connection waits in a line as long as the pool and makes room
// by closing the oldest connection whose head is still coming (never one that carries a kept
// token, the driving page's); it is answered 503 at once only when the line is full. A request
// whose head (and body) is not all there within the head timeout is answered 408; what
// sim/web/request_head.h refuses gets its status (431, 421, 411, 400, 413). Each connection carries
// one request, read within its deadline.
#pragma once

#include "sim/web/request_head.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

namespace sim::web {

struct ServerLimits {
    int connections = 32;                         // at once, each with a worker of its own
    std::chrono::milliseconds head_timeout{2000}; // for the whole request to arrive
    std::chrono::milliseconds io_timeout{2000};   // for each write after that
    HeadLimits head;
    // Connections the kernel holds until they are taken: a burst of clients beyond it waits
    // a second for its retry (the library listens with 5).
    int backlog = 128;
};

class GuardedServer final : public httplib::Server {
  public:
    // host_allowed: whether a request's Host (its name or address, without the port) names
    // this server; requests without a Host pass. token_kept: whether a request's
    // X-Driver-Token is one whose connection is never closed to make room.
    GuardedServer(ServerLimits limits, std::function<bool(std::string_view)> host_allowed,
                  std::function<bool(std::string_view)> token_kept);

    // Once bound: the listening socket's queue widened to the limits' backlog, and the address
    // it is bound to, as numbers ("127.0.0.1", "::1").
    std::string bound();
    // Ends every open connection at once (a stream, a slow client), for a prompt stop.
    void close_connections();

  private:
    // A connection a worker holds: once looked at, while its head is still coming, it may be
    // closed to make room (a request whose head came whole is judged at the first look).
    struct Connection {
        socket_t sock;
        bool looked_at = false;
        bool head_coming = true;
        bool kept = false;    // its head carries a kept token
        bool evicted = false; // closed to make room: answer 503
    };
    using Connections = std::list<Connection>; // oldest first

    bool process_and_close_socket(socket_t sock) override;
    // 0 when the request is all there and within the limits; otherwise the status to answer
    // with and the reason in why (status -1: the client went away, nothing to answer).
    int vet(Connection& connection, std::chrono::steady_clock::time_point deadline,
            std::string& why);
    // Closes the oldest connection whose head is still coming and carries no kept token;
    // false when there is none. Its worker is free as soon as it has answered.
    bool make_room();

    ServerLimits limits_;
    std::function<bool(std::string_view)> host_allowed_;
    std::function<bool(std::string_view)> token_kept_;
    std::atomic<bool> closing_{false};
    std::mutex connections_mutex_;
    Connections connections_;
};

} // namespace sim::web
