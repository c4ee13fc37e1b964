// Reading each connection's request before cpp-httplib sees it, the workers that serve the
// vetted ones, and the stream a vetted request is served on.
#include "sim/web/guarded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace sim::web {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// httplib hands each accepted connection to a task queue: this one runs it at once on the
// listener's thread, where the guard only passes it to its reader.
class AtOnce final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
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

// A vetted request: read from what the guard has read already, replied on the socket, each
// write within the I/O timeout (an event stream writes for as long as its page watches).
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, std::string request, std::chrono::milliseconds timeout)
        : sock_(sock), request_(std::move(request)), timeout_(timeout) {}
    bool is_readable() const override { return read_ < request_.size(); }
    bool is_writable() const override { return wait_for(sock_, POLLOUT, timeout_); }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, request_.size() - read_);
        std::copy_n(request_.data() + read_, n, ptr);
        read_ += n;
        return static_cast<ssize_t>(n);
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
    std::string request_;
    size_t read_ = 0;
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

const std::string too_many = "too many connections to this board at once";

} // namespace

GuardedServer::GuardedServer(ServerLimits limits, std::function<bool(std::string_view)> allowed,
                             std::function<bool(std::string_view)> token_kept)
    : limits_(limits), host_allowed_(std::move(allowed)), token_kept_(std::move(token_kept)) {
    // httplib owns the queue it is handed and deletes it when its listener ends.
    new_task_queue = [] { return std::make_unique<AtOnce>().release(); };
    set_payload_max_length(limits_.head.body_bytes);
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("the web server cannot make its wake-up pipe");
    reader_ = std::thread([this] { read_requests(); });
    for (int i = 0; i < limits_.connections; ++i)
        workers_.emplace_back([this] { work(); });
}

GuardedServer::~GuardedServer() {
    close_connections();
    reader_.join();
    work_ready_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    for (const Vetted& v : vetted_)
        ::close(v.sock);
    ::close(wake_[0]);
    ::close(wake_[1]);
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
    {
        std::lock_guard lock(mutex_);
        for (socket_t sock : serving_)
            ::shutdown(sock, SHUT_RDWR);
    }
    work_ready_.notify_all();
    wake_reader(); // it closes the connections still arriving
}

void GuardedServer::wake_reader() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    {
        std::lock_guard lock(mutex_);
        admitted_.push_back(sock);
    }
    wake_reader();
    return true;
}

// The requests still arriving, all in one poll: a slow client costs a poll entry and its
// bytes so far, never a thread.
void GuardedServer::read_requests() {
    std::vector<pollfd> polled;
    while (!closing_) {
        std::vector<socket_t> admitted;
        {
            std::lock_guard lock(mutex_);
            admitted.swap(admitted_);
        }
        for (socket_t sock : admitted)
            admit(Arriving{sock, Clock::now() + limits_.head_timeout, {}});

        polled.assign(1, pollfd{wake_[0], POLLIN, 0});
        Clock::time_point next = Clock::now() + 1s;
        for (const Arriving& a : arriving_) {
            polled.push_back(pollfd{a.sock, POLLIN, 0});
            next = std::min(next, a.deadline);
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        if (::poll(polled.data(), polled.size(), static_cast<int>(std::max(wait, 0ms).count())) <
                0 &&
            errno != EINTR)
            break;
        char sink[64];
        while (::read(wake_[0], sink, sizeof sink) > 0) {
        }

        const Clock::time_point now = Clock::now();
        std::deque<Arriving> still;
        for (size_t i = 0; i < arriving_.size(); ++i) {
            Arriving& a = arriving_[i];
            if (polled[i + 1].revents != 0 && !take_bytes(a)) continue;
            if (now >= a.deadline) {
                refuse(a.sock, 408,
                       "the request did not arrive within " +
                           std::to_string(limits_.head_timeout.count()) + " ms");
                close_gently(a.sock);
                continue;
            }
            still.push_back(std::move(a));
        }
        arriving_.swap(still);
    }
    for (const Arriving& a : arriving_)
        ::close(a.sock);
    arriving_.clear();
    std::lock_guard lock(mutex_);
    for (socket_t sock : admitted_)
        ::close(sock);
    admitted_.clear();
}

// A newcomer beyond the cap closes the oldest connection still arriving that carries no kept
// token; with none, it is itself refused.
void GuardedServer::admit(Arriving a) {
    if (arriving_.size() >= static_cast<size_t>(limits_.arriving)) {
        const auto oldest = std::find_if(arriving_.begin(), arriving_.end(),
                                         [](const Arriving& x) { return !x.kept; });
        if (oldest == arriving_.end()) {
            refuse(a.sock, 503, too_many + "; try again");
            close_gently(a.sock);
            return;
        }
        refuse(oldest->sock, 503, too_many + "; this one was the slowest");
        close_gently(oldest->sock);
        arriving_.erase(oldest);
    }
    arriving_.push_back(std::move(a));
}

bool GuardedServer::take_bytes(Arriving& a) {
    const size_t most = limits_.head.head_bytes + limits_.head.body_bytes + 4;
    char buffer[16 * 1024];
    const ssize_t n =
        ::recv(a.sock, buffer, std::min(sizeof buffer, most - a.bytes.size()), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) { // gone before it asked
        ::close(a.sock);
        return false;
    }
    if (n > 0) a.bytes.append(buffer, static_cast<size_t>(n));
    const HeadVerdict verdict = vet_head(a.bytes, limits_.head, host_allowed_);
    if (verdict.state == HeadVerdict::State::refused) {
        refuse(a.sock, verdict.status, verdict.why);
        close_gently(a.sock);
        return false;
    }
    if (verdict.state == HeadVerdict::State::incomplete) {
        a.kept = !verdict.token.empty() && token_kept_(verdict.token);
        return true;
    }
    a.bytes.resize(verdict.request_bytes);
    {
        std::lock_guard lock(mutex_);
        vetted_.push_back(Vetted{a.sock, std::move(a.bytes)});
    }
    work_ready_.notify_one();
    return false;
}

void GuardedServer::work() {
    for (;;) {
        Vetted v;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [this] { return closing_ || !vetted_.empty(); });
            if (closing_) return;
            v = std::move(vetted_.front());
            vetted_.pop_front();
            serving_.insert(v.sock);
        }
        ConnectionStream stream(v.sock, std::move(v.request), limits_.io_timeout);
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
        {
            std::lock_guard lock(mutex_);
            serving_.erase(v.sock);
        }
        close_gently(v.sock);
    }
}

} // namespace sim::web
