// Checks NMEA text pasted into the page before any of it reaches USART0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace sim::web {

inline constexpr std::size_t kMaxUploadBytes = 64 * 1024;

struct UploadError {
    std::string reason; // for the person who pasted it: which line and what is wrong
};

// Whole sentences, one a line: printable ASCII, each non-empty line starting with '$' or '!',
// line ends CR, LF or CR LF. On success the bytes a receiver would send: each sentence
// followed by CR LF, blank lines dropped.
std::variant<std::string, UploadError> check_nmea_upload(std::string_view text);

} // namespace sim::web
