// NMEA upload checks: a paste is all or nothing, so a bad line leaves the run untouched.
#include "sim/web/nmea_upload.h"

#include <cstdio>

namespace sim::web {

namespace {

// An NMEA 0183 sentence is at most 82 characters including its CR LF.
constexpr std::size_t kMaxSentence = 80;

UploadError error_at(std::size_t line, const std::string& what) {
    return {"line " + std::to_string(line) + ": " + what};
}

} // namespace

std::variant<std::string, UploadError> check_nmea_upload(std::string_view text) {
    if (text.size() > kMaxUploadBytes) return UploadError{"more than 64 KB"};
    std::string bytes;
    std::size_t line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        ++line_number;
        // CR LF is one line end, not two.
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty()) continue;
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7E) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
                return error_at(line_number,
                                std::string("byte ") + hex + " is not printable ASCII");
            }
        }
        if (line.front() != '$' && line.front() != '!')
            return error_at(line_number, "a sentence starts with '$' or '!'");
        if (line.size() > kMaxSentence)
            return error_at(line_number, "longer than 80 characters, the most a sentence has");
        bytes.append(line);
        bytes.append("\r\n");
    }
    if (bytes.empty()) return UploadError{"no sentence"};
    return bytes;
}

} // namespace sim::web
