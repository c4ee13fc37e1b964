// The server under slow and hostile clients over real loopback sockets: each abuse gets its
// refusal (400, 408, 411, 421, 431, 503, 429), and the driving page is still answered
// meanwhile.
#include "tests/sim/web/driver_stream.h"
#include "tests/sim/web/served_board.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim::web::test {
namespace {

using namespace std::chrono_literals;

// A raw client connection: what a browser or an attacker can send, byte for byte.
class RawClient {
  public:
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(const std::string& text) {
        return connected_ && ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(text.size());
    }
    // The reply's first line ("HTTP/1.1 431 ...") or "" when none came within timeout.
    std::string status_line(std::chrono::milliseconds timeout = 5s) {
        return reply(timeout).substr(0, reply_.find("\r\n"));
    }
    // The whole reply, up to the server's close or timeout.
    const std::string& reply(std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply_.append(buffer, static_cast<size_t>(n));
        }
        return reply_;
    }

  private:
    int fd_;
    bool connected_ = false;
    std::string reply_;
};

std::string headers(int count, size_t each) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-" + std::to_string(i) + ": " + std::string(each, 'a') + "\r\n";
    return text;
}

struct Hostile {
    const char* what;
    std::string request;
    const char* status; // the start of the reply's first line
    std::chrono::milliseconds within = 5s;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.what;
}

class HostileRequest : public ::testing::TestWithParam<Hostile> {};

// Refused, and the server answers the next request.
TEST_P(HostileRequest, IsRefused) {
    ServedBoard served;
    RawClient client(served.port);
    ASSERT_TRUE(client.send(GetParam().request));
    EXPECT_EQ(client.status_line(GetParam().within).substr(0, 12), GetParam().status)
        << client.reply();
    EXPECT_EQ(get_status(served, "/api/clock"), "200");
}

const std::string get = "GET / HTTP/1.1\r\nHost: localhost\r\n";
const std::string pause = "POST /api/pause HTTP/1.1\r\nHost: localhost\r\n";
// Refusals that need no more of the request come before a slow reader would have timed out.
constexpr auto at_once = 500ms;

INSTANTIATE_TEST_SUITE_P(
    Web, HostileRequest,
    ::testing::Values(
        Hostile{"too_many_header_lines", get + headers(100, 4) + "\r\n", "HTTP/1.1 431"},
        Hostile{"header_line_over_8_KB", get + headers(1, 9000) + "\r\n", "HTTP/1.1 431"},
        Hostile{"head_over_16_KB", get + headers(10, 2000) + "\r\n", "HTTP/1.1 431"},
        Hostile{"endless_headers", get + headers(60, 4000), "HTTP/1.1 431"},
        Hostile{"head_never_ends", get + "X-Slow: 1\r\n", "HTTP/1.1 408"},
        Hostile{"body_shorter_than_said",
                "POST /api/pause HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\nab",
                "HTTP/1.1 408"},
        Hostile{"chunked_body", pause + "Transfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 411",
                at_once},
        Hostile{"post_without_length", pause + "\r\n", "HTTP/1.1 411", at_once},
        Hostile{"two_lengths", pause + "Content-Length: 65536\r\nContent-Length: 0\r\n\r\n",
                "HTTP/1.1 400", at_once},
        Hostile{"signed_length", pause + "Content-Length: +0\r\n\r\n", "HTTP/1.1 400", at_once},
        Hostile{"hex_length", pause + "Content-Length: 0x10\r\n\r\n", "HTTP/1.1 400", at_once},
        Hostile{"length_over_64_KB", pause + "Content-Length: 99999999999\r\n\r\n", "HTTP/1.1 413",
                at_once},
        Hostile{"another_sites_name", "GET / HTTP/1.1\r\nHost: board.example.com\r\n\r\n",
                "HTTP/1.1 421"},
        Hostile{"rebound_name_with_port", "GET /api/clock HTTP/1.1\r\nHost: evil.test:8080\r\n\r\n",
                "HTTP/1.1 421"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ServerLimits, AnswersToItsOwnNames) {
    ServedBoard served;
    const std::string port = std::to_string(served.port);
    for (const std::string& host :
         {"localhost:" + port, std::string("LocalHost"), "127.0.0.1:" + port}) {
        RawClient client(served.port);
        client.send("GET /api/clock HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        EXPECT_EQ(client.status_line().substr(0, 12), "HTTP/1.1 200") << host;
    }
}

// Every page's stream open and 14 clients each sending a header line now and then: they hold a
// worker each (the clients until their head timeout), and the driving page's pause is answered
// all the same.
TEST(ServerLimits, SlowClientsAndFullStreamsSpareTheDriver) {
    ServedBoard served;
    DriverStream driver(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    std::vector<std::unique_ptr<DriverStream>> watchers;
    for (int i = 1; i < WebServer::kMaxWatchers; ++i)
        watchers.push_back(std::make_unique<DriverStream>(served.port));
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 14; ++i) {
        slow.push_back(std::make_unique<RawClient>(served.port));
        slow.back()->send("GET / HTTP/1.1\r\n");
    }
    for (int line = 0; line < 3; ++line) {
        for (auto& c : slow)
            c->send("X-Slow: " + std::to_string(line) + "\r\n");
        EXPECT_EQ(post_status(served, driver, "/api/pause"), "200") << "after line " << line;
        std::this_thread::sleep_for(300ms);
    }
    for (auto& c : slow)
        EXPECT_EQ(c->status_line().substr(0, 12), "HTTP/1.1 408");
}

// With as many requests arriving as the cap allows, a newcomer closes the oldest, which is
// answered 503. Requests that carry the driver's token are never closed: with every one
// carrying it, the newcomer gets 503.
TEST(ServerLimits, ANewcomerClosesTheOldestSlowHead) {
    ServedBoard served;
    DriverStream driver(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    const int cap = WebServer::limits().arriving;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < cap; ++i) {
        slow.push_back(std::make_unique<RawClient>(served.port));
        slow.back()->send("GET / HTTP/1.1\r\n");
        std::this_thread::sleep_for(2ms); // their age is their order
    }
    std::this_thread::sleep_for(100ms); // the server has taken every one
    RawClient late(served.port);
    late.send("GET /api/clock HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(late.status_line(1s).substr(0, 12), "HTTP/1.1 200") << late.reply();
    EXPECT_EQ(slow.front()->status_line(1s).substr(0, 12), "HTTP/1.1 503");
    EXPECT_EQ(slow.back()->status_line(100ms), "");

    slow.clear();
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < cap; ++i) {
        slow.push_back(std::make_unique<RawClient>(served.port));
        slow.back()->send(pause + "X-Driver-Token: " + driver.token() + "\r\n");
    }
    std::this_thread::sleep_for(100ms);
    RawClient refused(served.port);
    refused.send("GET /api/clock HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(refused.status_line(1s).substr(0, 12), "HTTP/1.1 503") << refused.reply();
}

// Forty clients that each send a head a byte at a time (half of them as fast as they can) and
// reconnect the moment they are answered, more than there are workers: the driving page's
// requests are still answered.
TEST(ServerLimits, ReconnectingSlowClientsLetTheDriverIn) {
    ServedBoard served;
    DriverStream driver(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    std::atomic<bool> stop{false};
    std::vector<std::thread> attackers;
    for (int i = 0; i < 40; ++i) {
        attackers.emplace_back([&, i] {
            while (!stop) {
                RawClient client(served.port);
                for (const char c : std::string("GET / HTTP/1.1\r\nX-Slow: 1\r\n")) {
                    if (stop || !client.send(std::string(1, c)) ||
                        !client.status_line(i % 2 ? 100ms : 5ms).empty())
                        break;
                }
            }
        });
    }
    std::this_thread::sleep_for(300ms); // the workers are taken
    int answered = 0;
    constexpr int requests = 40;
    for (int i = 0; i < requests; ++i) {
        RawClient client(served.port);
        client.send(pause + "X-Driver-Token: " + driver.token() + "\r\nContent-Length: 0\r\n\r\n");
        answered += client.status_line(3s).substr(0, 12) == "HTTP/1.1 200";
        std::this_thread::sleep_for(25ms);
    }
    stop = true;
    for (std::thread& t : attackers)
        t.join();
    EXPECT_GE(answered, requests * 9 / 10);
}

// Pastes wait for the line: beyond 64 KB waiting, a paste is refused with how much waits, and
// taken again once the line has carried what waited (the fake board's line holds while paused).
TEST(ServerLimits, APasteBeyondTheQueueGets429) {
    ServedBoard served;
    DriverStream driver(served.port);
    ASSERT_EQ(drive(served, driver), "200");
    ASSERT_EQ(post_status(served, driver, "/api/pause"), "200");
    const std::string sentence =
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n";
    std::string paste;
    while (paste.size() + sentence.size() < 40 * 1024)
        paste += sentence;
    EXPECT_EQ(post_status(served, driver, "/api/nmea", paste), "200");
    RawClient second(served.port);
    second.send("POST /api/nmea HTTP/1.1\r\nHost: localhost\r\nX-Driver-Token: " + driver.token() +
                "\r\nContent-Length: " + std::to_string(paste.size()) + "\r\n\r\n" + paste);
    const std::string reply = second.reply();
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 429") << reply;
    EXPECT_NE(reply.find("USART0 still has 40"), std::string::npos) << reply;
    EXPECT_NE(reply.find("s of line time"), std::string::npos) << reply;
    ASSERT_EQ(post_status(served, driver, "/api/resume"), "200");
    std::string status;
    for (int i = 0; i < 50 && (status = post_status(served, driver, "/api/nmea", paste)) != "200";
         ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(status, "200");
}

} // namespace
} // namespace sim::web::test
