// Whether an address to listen on keeps the server to this machine.
#pragma once

#include <string_view>

namespace sim::web {

// True for "localhost", 127.0.0.0/8, ::1 and IPv4-mapped 127.x; false for every other
// address, including the wildcards 0.0.0.0 and :: that expose the server to the network.
bool is_loopback_address(std::string_view address);

} // namespace sim::web
