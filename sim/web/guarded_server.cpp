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

// Set on the listener's thread while it runs a connection that found every worker busy.
thread_local bool over_cap = false;

// A fixed pool of workers, one per connection the cap allows. With every worker busy (or
// spoken for), a new connection is run on the listener's own thread, where it is refused at
// once: it reads nothing, so the listener never waits on a client.
class ConnectionPool final : public httplib::TaskQueue {
  public:
    explicit ConnectionPool(int workers) {
        for (int i = 0; i < workers; ++i)
            threads_.emplace_back([this] { work(); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (busy_ < threads_.size()) {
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

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t busy_ = 0;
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

// The vetted request's socket, each read and write bounded by the I/O timeout.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds timeout)
        : sock_(sock), timeout_(timeout) {}
    bool is_readable() const override { return wait_for(sock_, POLLIN, timeout_); }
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
    std::chrono::milliseconds timeout_;
};

const char* reason_phrase(int status) {
    switch (status) {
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

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "localhost:8080" -> "localhost", "[::1]:8080" -> "::1".
std::string_view host_name(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(1, close - 1);
    }
    return host.substr(0, host.find(':'));
}

} // namespace

GuardedServer::GuardedServer(ServerLimits limits, std::function<bool(std::string_view)> allowed)
    : limits_(limits), host_allowed_(std::move(allowed)) {
    // httplib owns the queue it is handed and deletes it when its listener ends.
    new_task_queue = [workers = limits_.connections] {
        return std::make_unique<ConnectionPool>(workers).release();
    };
    set_payload_max_length(limits_.body_bytes);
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
    std::lock_guard lock(sockets_mutex_);
    for (socket_t sock : sockets_)
        ::shutdown(sock, SHUT_RDWR);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    {
        std::lock_guard lock(sockets_mutex_);
        sockets_.insert(sock);
    }
    std::string why;
    const int status = over_cap
                           ? (why = "too many connections to this board at once; try again", 503)
                           : vet(sock, why);
    if (status == 0) {
        ConnectionStream stream(sock, limits_.io_timeout);
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
    } else if (status > 0) {
        refuse(sock, status, why);
    }
    {
        std::lock_guard lock(sockets_mutex_);
        sockets_.erase(sock);
    }
    close_gently(sock);
    return true;
}

int GuardedServer::vet(socket_t sock, std::string& why) const {
    const Clock::time_point deadline = Clock::now() + limits_.head_timeout;
    std::vector<char> buffer(limits_.head_bytes + limits_.body_bytes + 4);
    ssize_t seen = -1;
    while (!closing_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) {
            why = "the request did not arrive within " +
                  std::to_string(limits_.head_timeout.count()) + " ms";
            return 408;
        }
        // Short waits, so that a stop is seen soon.
        if (!wait_for(sock, POLLIN, std::min<std::chrono::milliseconds>(left, 50ms))) continue;
        const ssize_t n = ::recv(sock, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) return -1;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return -1;
        }
        if (n == seen) { // nothing new since the last look: the client is still sending
            std::this_thread::sleep_for(5ms);
            continue;
        }
        seen = n;
        const std::string_view data(buffer.data(), static_cast<size_t>(n));
        const size_t head_end = data.find("\r\n\r\n");
        const std::string_view head = data.substr(0, head_end);
        if (head.size() > limits_.head_bytes) {
            why = "request head over " + std::to_string(limits_.head_bytes / 1024) + " KB";
            return 431;
        }
        std::size_t lines = 0;
        std::optional<std::string_view> host;
        std::optional<std::string_view> length;
        bool chunked = false;
        for (size_t pos = 0; pos < head.size();) {
            size_t end = head.find('\n', pos);
            if (end == std::string_view::npos) end = head.size();
            const std::string_view line = head.substr(pos, end - pos);
            if (line.size() > limits_.header_line_bytes) {
                why = "a header line over " + std::to_string(limits_.header_line_bytes / 1024) +
                      " KB";
                return 431;
            }
            if (lines++ > 0) { // the request line has no name
                const size_t colon = line.find(':');
                const std::string_view name = line.substr(0, colon);
                const std::string_view value =
                    colon == std::string_view::npos ? "" : trimmed(line.substr(colon + 1));
                if (same_name(name, "Host")) host = value;
                if (same_name(name, "Content-Length")) length = value;
                if (same_name(name, "Transfer-Encoding")) chunked = true;
            }
            pos = end + 1;
        }
        if (lines > limits_.header_lines + 1) {
            why = "more than " + std::to_string(limits_.header_lines) + " header lines";
            return 431;
        }
        if (head_end == std::string_view::npos) continue;
        if (host && !host_allowed_(host_name(*host))) {
            why = "this board answers to localhost and its own address, not to " +
                  std::string(host_name(*host).substr(0, 64));
            return 421;
        }
        if (chunked) {
            why = "send the body with a Content-Length";
            return 411;
        }
        size_t body = 0;
        if (length) {
            const bool digits = !length->empty() && length->size() <= 9 &&
                                std::all_of(length->begin(), length->end(), ::isdigit);
            body = digits ? std::stoul(std::string(*length)) : SIZE_MAX;
            if (body > limits_.body_bytes) {
                why = "request body over " + std::to_string(limits_.body_bytes / 1024) + " KB";
                return 413;
            }
        }
        if (data.size() >= head_end + 4 + body) return 0;
    }
    return -1;
}

} // namespace sim::web
