// A TCP stream as a live link: a client of gpsd's raw NMEA port or of a phone app.
#include "sim/live/live_links.h"
#include "sim/live/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <stdexcept>
#include <sys/socket.h>

namespace sim {

namespace {

class TcpLink final : public SerialLink {
  public:
    TcpLink(const std::string& spec, UniqueFd fd)
        : SerialLink(spec, fd.get(), fd.get()), fd_(std::move(fd)) {}

  private:
    UniqueFd fd_;
};

struct Endpoint {
    std::string host, port;
};

// "tcp:HOST:PORT"; HOST may be a bracketed IPv6 address ("tcp:[::1]:2947").
Endpoint parse_endpoint(const std::string& spec) {
    const std::string rest = spec.rfind("tcp:", 0) == 0 ? spec.substr(4) : "";
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size())
        throw std::runtime_error(spec + ": expected tcp:HOST:PORT");
    std::string host = rest.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return {host, rest.substr(colon + 1)};
}

} // namespace

std::unique_ptr<SerialLink> connect_tcp(const std::string& spec) {
    const Endpoint at = parse_endpoint(spec);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(at.host.c_str(), at.port.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error(spec + ": cannot resolve " + at.host + ": " + ::gai_strerror(rc));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);

    int last_error = 0;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (fd.get() < 0) {
            last_error = errno;
            continue;
        }
        // Connecting blocks: it happens once, before the run starts.
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
            last_error = errno;
            continue;
        }
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
        return std::make_unique<TcpLink>(spec, std::move(fd));
    }
    throw std::runtime_error(spec + ": cannot connect: " + std::strerror(last_error));
}

} // namespace sim
