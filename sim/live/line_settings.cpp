// Choosing the driver's line rate and programming a terminal device raw, 8N1.
#include "sim/live/line_settings.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

struct Rate {
    unsigned baud;
    speed_t code;
};

constexpr std::array<Rate, 30> rates{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::runtime_error line_error(const std::string& line_name, const std::string& what) {
    return std::runtime_error(line_name + ": " + what);
}

} // namespace

speed_t line_speed(unsigned baud, const std::string& line_name) {
    const Rate* best = &rates.front();
    for (const Rate& r : rates)
        if (std::abs(double(r.baud) - baud) < std::abs(double(best->baud) - baud)) best = &r;
    if (std::abs(double(best->baud) - baud) > 0.02 * baud)
        throw line_error(line_name,
                         std::to_string(baud) + " baud is not a rate the serial port offers");
    return best->code;
}

void set_raw_8n1(int fd, unsigned baud, const std::string& line_name) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        throw line_error(line_name, std::string("not a serial port: ") + std::strerror(errno));
    ::cfmakeraw(&t);
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads return what is there at once; the link polls, it never waits in read().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = line_speed(baud, line_name);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        throw line_error(line_name, std::string("cannot set the line: ") + std::strerror(errno));
}

} // namespace sim
