// A pseudo-terminal as a live link: any program that talks to a serial port can open its
// path and feed the board, and reads what the board transmits.
#include "sim/live/line_settings.h"
#include "sim/live/live_links.h"
#include "sim/live/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>

namespace sim {

namespace {

class PtyLink final : public SerialLink {
  public:
    PtyLink(UniqueFd master, UniqueFd slave, std::string path)
        : SerialLink(std::move(path), master.get(), master.get()), master_(std::move(master)),
          slave_(std::move(slave)) {
        // Raw, or the line discipline would echo the feeder's bytes back to it and turn the
        // board's "\n" into "\r\n".
        set_raw_8n1(slave_.get(), initial_baud, name());
    }
    // The other end sees the firmware's rate in its termios, as on a real port.
    void set_baud(unsigned baud) override { set_raw_8n1(slave_.get(), baud, name()); }

  private:
    UniqueFd master_;
    // Held open so that the master never reads EOF/EIO between one feeder and the next.
    UniqueFd slave_;
};

} // namespace

std::unique_ptr<SerialLink> open_pty() {
    int master = -1, slave = -1;
    char path[256];
    if (::openpty(&master, &slave, path, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("--pty: cannot create a pseudo-terminal: ") +
                                 std::strerror(errno));
    UniqueFd m(master), s(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    return std::make_unique<PtyLink>(std::move(m), std::move(s), path);
}

} // namespace sim
