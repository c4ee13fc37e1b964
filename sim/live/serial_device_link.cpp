// A host serial port (a USB receiver on /dev/ttyUSB0, a real UART) as a live link.
#include "sim/live/line_settings.h"
#include "sim/live/live_links.h"
#include "sim/live/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace sim {

namespace {

class SerialDeviceLink final : public SerialLink {
  public:
    SerialDeviceLink(const std::string& path, UniqueFd fd)
        : SerialLink(path, fd.get(), fd.get()), fd_(std::move(fd)) {
        set_raw_8n1(fd_.get(), initial_baud, path);
    }
    void set_baud(unsigned baud) override { set_raw_8n1(fd_.get(), baud, name()); }

  private:
    UniqueFd fd_;
};

} // namespace

std::unique_ptr<SerialLink> open_serial_device(const std::string& path) {
    // O_NOCTTY: a serial port must not become our controlling terminal (its hang-up would
    // end the run with SIGHUP).
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode))
        throw std::runtime_error(path + ": not a character device");
    return std::make_unique<SerialDeviceLink>(path, std::move(fd));
}

} // namespace sim
