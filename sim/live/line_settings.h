// termios for a serial line as the board's UART uses it: raw bytes, 8 data bits, no parity,
// one stop bit, no flow control, at one of the rates the host's serial driver offers.
#pragma once

#include <string>
#include <termios.h>

namespace sim {

// The driver's rate nearest to baud, when within 2 % of it (what a UART tolerates);
// otherwise throws std::runtime_error naming the line.
speed_t line_speed(unsigned baud, const std::string& line_name);
// Raw 8N1 at baud on fd, a terminal device; throws std::runtime_error naming the line.
void set_raw_8n1(int fd, unsigned baud, const std::string& line_name);

} // namespace sim
