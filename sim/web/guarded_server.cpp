// Vetting each connection before cpp-httplib reads it, the worker pool that holds them, and
// the socket stream the vetted request is served on.
#include "sim/web/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace sim::web {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Set on the listener's thread while it runs a connection that found every worker busy and
// the waiting line full.
thread_local bool over_cap = false;

// A fixed pool of workers, one per connection the cap allows, and a line of as many
// connections waiting for one. Each newcomer that has to wait closes the oldest slow head to
// make room (the guard knows which), so the line moves within a moment; when it is full, the
// newcomer is run on the listener's own thread, where it is refused at once: it reads
// nothing, so the listener never waits on a client.
class ConnectionPool final : public httplib::TaskQueue {
  public:
    ConnectionPool(int workers, std::function<bool()> make_room)
        : make_room_(std::move(make_room)) {
        for (int i = 0; i < workers; ++i)
            threads_.emplace_back([this] { work(); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (busy_ >= threads_.size()) make_room_();
            if (busy_ < 2 * threads_.size()) {
                ++busy_;
                jobs_.push_back(std::move(fn));
                ready_.notify_one();
                return;
            }
        }
        over_cap = true;
        fn();
        over_cap = false;
    }
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                fn = std::move(jobs_.front());
                jobs_.pop_front();
            }
            fn();
            std::lock_guard lock(mutex_);
            --busy_;
        }
    }

    std::function<bool()> make_room_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t busy_ = 0; // connections running or waiting
    bool stopping_ = false;
};

bool wait_for(socket_t sock, short events, std::chrono::milliseconds timeout) {
    pollfd p{sock, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

std::string address_text(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    if (a.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text,
                    sizeof text);
    return text;
}

int port_of(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

// The vetted request's socket: reads end at the request's deadline, each write within the I/O
// timeout (an event stream writes for as long as its page watches).
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, Clock::time_point deadline, std::chrono::milliseconds timeout)
        : sock_(sock), deadline_(deadline), timeout_(timeout) {}
    bool is_readable() const override {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
        return left > 0ms && wait_for(sock_, POLLIN, left);
    }
    bool is_writable() const override { return wait_for(sock_, POLLOUT, timeout_); }
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        ssize_t n;
        do {
            n = ::recv(sock_, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        endpoint(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        endpoint(::getsockname, ip, port);
    }
    socket_t socket() const override { return sock_; }

  private:
    void endpoint(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t size = sizeof a;
        get(sock_, reinterpret_cast<sockaddr*>(&a), &size);
        ip = address_text(a);
        port = port_of(a);
    }

    socket_t sock_;
    Clock::time_point deadline_;
    std::chrono::milliseconds timeout_;
};

const char* reason_phrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

// A refusal, never waiting on the client: the reply fits an empty socket buffer.
void refuse(socket_t sock, int status, const std::string& why) {
    const std::string body = why + "\n";
    const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Closing with unread bytes would reset the connection and the client could lose the reply:
// what is there is read first (without waiting).
void close_gently(socket_t sock) {
    ::shutdown(sock, SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 64 && ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(sock);
}

} // namespace

GuardedServer::GuardedServer(ServerLimits limits, std::function<bool(std::string_view)> allowed,
                             std::function<bool(std::string_view)> token_kept)
    : limits_(limits), host_allowed_(std::move(allowed)), token_kept_(std::move(token_kept)) {
    // httplib owns the queue it is handed and deletes it when its listener ends.
    new_task_queue = [this] {
        return std::make_unique<ConnectionPool>(limits_.connections, [this] { return make_room(); })
            .release();
    };
    set_payload_max_length(limits_.head.body_bytes);
}

std::string GuardedServer::bound() {
    ::listen(svr_sock_, limits_.backlog);
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    if (::getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&a), &size) != 0) return {};
    return address_text(a);
}

void GuardedServer::close_connections() {
    closing_ = true;
    std::lock_guard lock(connections_mutex_);
    for (const Connection& c : connections_)
        ::shutdown(c.sock, SHUT_RDWR);
}

bool GuardedServer::make_room() {
    std::lock_guard lock(connections_mutex_);
    for (Connection& c : connections_) {
        if (!c.looked_at || !c.head_coming || c.kept || c.evicted) continue;
        c.evicted = true;
        // Its worker's wait for more of the head ends at once; the refusal can still be sent.
        ::shutdown(c.sock, SHUT_RD);
        return true;
    }
    return false;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    const Clock::time_point deadline = Clock::now() + limits_.head_timeout;
    Connections::iterator connection;
    {
        std::lock_guard lock(connections_mutex_);
        connection = connections_.insert(connections_.end(), Connection{sock});
    }
    std::string why;
    const int status = over_cap
                           ? (why = "too many connections to this board at once; try again", 503)
                           : vet(*connection, deadline, why);
    if (status == 0) {
        ConnectionStream stream(sock, deadline, limits_.io_timeout);
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
    } else if (status > 0) {
        refuse(sock, status, why);
    }
    {
        std::lock_guard lock(connections_mutex_);
        connections_.erase(connection);
    }
    close_gently(sock);
    return true;
}

int GuardedServer::vet(Connection& connection, Clock::time_point deadline, std::string& why) {
    std::vector<char> buffer(limits_.head.head_bytes + limits_.head.body_bytes + 4);
    ssize_t seen = -1;
    const auto done = [&](int status) {
        std::lock_guard lock(connections_mutex_);
        connection.head_coming = false;
        if (connection.evicted) {
            why = "too many connections to this board at once; this one was the slowest";
            return 503;
        }
        return status;
    };
    const auto evicted = [&] {
        std::lock_guard lock(connections_mutex_);
        return connection.evicted;
    };
    while (!closing_ && !evicted()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) {
            why = "the request did not arrive within " +
                  std::to_string(limits_.head_timeout.count()) + " ms";
            return done(408);
        }
        // Short waits, so that a stop is seen soon.
        if (!wait_for(connection.sock, POLLIN, std::min<std::chrono::milliseconds>(left, 50ms)))
            continue;
        const ssize_t n =
            ::recv(connection.sock, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) return done(-1);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return done(-1);
        }
        if (n == seen) { // nothing new since the last look: the client is still sending
            std::this_thread::sleep_for(5ms);
            continue;
        }
        seen = n;
        const HeadVerdict verdict = vet_head(
            std::string_view(buffer.data(), static_cast<size_t>(n)), limits_.head, host_allowed_);
        if (verdict.state == HeadVerdict::State::refused) {
            why = verdict.why;
            return done(verdict.status);
        }
        if (verdict.state == HeadVerdict::State::complete) return done(0);
        const bool kept = !verdict.token.empty() && token_kept_(verdict.token);
        std::lock_guard lock(connections_mutex_);
        connection.kept = kept;
        connection.looked_at = true;
    }
    return done(-1);
}

} // namespace sim::web
