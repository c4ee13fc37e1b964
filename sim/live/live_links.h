// Opening the live serial links the virtual board can be fed from, each with an error that
// names what the user gave when it cannot be opened (std::runtime_error).
#pragma once

#include "sim/live/serial_link.h"

#include <memory>
#include <string>

namespace sim {

// The rate a link starts at, before the firmware has programmed its UART.
inline constexpr unsigned initial_baud = 9600;

// Standard input, read as it arrives. The board's transmissions are discarded.
std::unique_ptr<SerialLink> open_stdin_link();
// A character device such as /dev/ttyUSB0, raw 8N1 at initial_baud until set_baud.
std::unique_ptr<SerialLink> open_serial_device(const std::string& path);
// A TCP client, spec "tcp:HOST:PORT" (gpsd's raw NMEA port, a phone app's stream).
std::unique_ptr<SerialLink> connect_tcp(const std::string& spec);
// A new pseudo-terminal, raw 8N1; name() is the path another program opens to reach the
// board. It stays open while programs come and go on its other end, so it never closes.
std::unique_ptr<SerialLink> open_pty();

// What a --nmea argument names: "-", "tcp:HOST:PORT" or a character device are live links;
// anything else is a file read in full before the run. Standard input redirected from a file
// ("< log.nmea") is all there at the start: a file too, so it shows what --nmea FILE shows.
bool names_live_link(const std::string& spec);
bool stdin_is_a_file();
// Opens the live link that spec names (names_live_link(spec) must hold).
std::unique_ptr<SerialLink> open_live_link(const std::string& spec);

} // namespace sim
