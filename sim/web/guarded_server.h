// The HTTP server under its limits: every connection's request is read by one thread of the
// guard's own, with a poll over all of them, before cpp-httplib sees it, so slow or hostile
// clients hold no worker: a worker takes a request only once it has all arrived. Beyond the
// cap of requests arriving at once, a newcomer closes the oldest (never one that carries a
// kept token, the driving page's); when every one carries it, the newcomer is refused 503.
// A request not all there within the head timeout is answered 408; what
// sim/web/request_head.h refuses gets its status (431, 421, 411, 400, 413). Each connection
// carries one request.
#pragma once

#include "sim/web/request_head.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sim::web {

struct ServerLimits {
    int connections = 32;                         // requests served at once, a worker each
    int arriving = 64;                            // connections whose request is still coming
    std::chrono::milliseconds head_timeout{2000}; // for the whole request to arrive
    std::chrono::milliseconds io_timeout{2000};   // for each write of the reply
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
    ~GuardedServer() override;
    GuardedServer(const GuardedServer&) = delete;
    GuardedServer& operator=(const GuardedServer&) = delete;

    // Once bound: the listening socket's queue widened to the limits' backlog, and the address
    // it is bound to, as numbers ("127.0.0.1", "::1").
    std::string bound();
    // Ends every open connection at once (a stream, a slow client), for a prompt stop.
    void close_connections();

  private:
    // A connection whose request is still arriving, and what of it has.
    struct Arriving {
        socket_t sock;
        std::chrono::steady_clock::time_point deadline;
        std::string bytes;
        bool kept = false; // its head carries a kept token
    };
    // A request that has all arrived, for a worker.
    struct Vetted {
        socket_t sock;
        std::string request;
    };

    // On the listener's thread: the connection goes to the reader; it never waits.
    bool process_and_close_socket(socket_t sock) override;
    void read_requests();
    // Reads what has come; false when the connection is done with (refused, gone, or vetted
    // and handed to a worker).
    bool take_bytes(Arriving& a);
    void admit(Arriving a);
    void work();
    void wake_reader();

    ServerLimits limits_;
    std::function<bool(std::string_view)> host_allowed_;
    std::function<bool(std::string_view)> token_kept_;
    std::atomic<bool> closing_{false};
    int wake_[2] = {-1, -1}; // a pipe: the reader's poll ends when a byte is written

    std::mutex mutex_;
    std::vector<socket_t> admitted_; // accepted, not yet taken by the reader
    std::deque<Vetted> vetted_;      // waiting for a worker
    std::set<socket_t> serving_;     // held by workers
    std::condition_variable work_ready_;

    std::deque<Arriving> arriving_; // the reader's alone; oldest first
    std::thread reader_;
    std::vector<std::thread> workers_;
};

} // namespace sim::web
