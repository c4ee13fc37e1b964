// The TCP link against a loopback server of the test's own, as gpsd or a phone app serves.
#include "link_io.h"
#include "sim/live/live_links.h"
#include "sim/live/unique_fd.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace sim {
namespace {

using testing::read_fd;
using testing::read_link;
using testing::write_all;

// A listening socket on 127.0.0.1 at a port the kernel picks.
struct LoopbackServer {
    UniqueFd listener{::socket(AF_INET, SOCK_STREAM, 0)};
    int port = 0;
    LoopbackServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener.get(), 1), 0);
        socklen_t len = sizeof a;
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    std::string spec() const { return "tcp:127.0.0.1:" + std::to_string(port); }
    UniqueFd accept() { return UniqueFd(::accept(listener.get(), nullptr, nullptr)); }
};

TEST(TcpLink, ReceivesSendsAndClosesWithThePeer) {
    LoopbackServer server;
    const auto link = connect_tcp(server.spec());
    EXPECT_EQ(link->name(), server.spec());
    UniqueFd peer = server.accept();
    ASSERT_GE(peer.get(), 0);
    for (const std::string epoch : {"$GPGGA,120000\r\n", "$GPGGA,120001\r\n"}) {
        write_all(peer.get(), epoch);
        EXPECT_EQ(read_link(*link, epoch.size()), epoch);
    }
    const std::string out = "$PMTK220,1000*1F\r\n";
    link->write({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
    EXPECT_EQ(read_fd(peer.get(), out.size()), out);

    peer.reset();
    EXPECT_EQ(read_link(*link, 1), "");
    EXPECT_TRUE(link->closed());
    link->write({reinterpret_cast<const uint8_t*>(out.data()), out.size()}); // no SIGPIPE
}

TEST(TcpLink, ErrorsNameTheHostAndPort) {
    int closed_port;
    {
        LoopbackServer gone;
        closed_port = gone.port;
    }
    const std::string refused = "tcp:127.0.0.1:" + std::to_string(closed_port);
    struct Case {
        std::string spec, message;
    };
    for (const Case& c : {Case{refused, refused + ": cannot connect: Connection refused"},
                          Case{"tcp:2947", "tcp:2947: expected tcp:HOST:PORT"},
                          Case{"tcp:localhost:", "tcp:localhost:: expected tcp:HOST:PORT"}}) {
        try {
            connect_tcp(c.spec);
            ADD_FAILURE() << c.spec << " connected";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace sim
