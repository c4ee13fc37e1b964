// The virtual board's HTTP server: the page, its live event stream and the driver's requests,
// over a WebSession that the run loop feeds.
#pragma once

#include "sim/web/guarded_server.h"
#include "sim/web/web_session.h"

#include <cstddef>
#include <memory>
#include <string>

namespace sim::web {

class WebServer {
  public:
    explicit WebServer(WebSession& session);
    ~WebServer(); // stops the server
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on address:port (port 0: any free port) from a thread of its own and returns
    // the port. Throws std::runtime_error naming the address when it cannot bind.
    int start(const std::string& address, int port);
    // Ends every page's stream and the listener; returns when its threads have ended.
    void stop();
    // The address the server is bound to, as numbers ("127.0.0.1" for "127.1" or
    // "localhost"), once started.
    std::string bound_address() const;

    // What one connection may take (sim/web/guarded_server.h): the README states them.
    static ServerLimits limits();

    // Pages that may watch at once; each holds one of the server's worker threads.
    static constexpr int kMaxWatchers = 6;
    // Pasted sentences waiting for USART0's line; a paste beyond it is refused (429).
    static constexpr std::size_t kMaxQueuedNmeaBytes = 64 * 1024;
    // Characters a line at 9600 baud carries in a second (start, 8 data, stop bits).
    static constexpr std::size_t kNmeaBytesPerSecond = 960;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim::web
