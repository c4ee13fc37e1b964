// Takes NMEA text pasted into the page or uploaded from a log file, line by line, before any of
// it reaches USART0: sentences are kept, lines that are not sentences are skipped and counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace sim::web {

inline constexpr std::size_t kMaxUploadBytes = 64 * 1024;
// An NMEA 0183 sentence is at most 82 characters including its CR LF.
inline constexpr std::size_t kMaxSentenceWithLineEnd = 82;

struct UploadError {
    std::string reason; // for the person who sent it
};

struct NmeaUpload {
    std::string bytes; // what a receiver would send: each sentence followed by CR LF
    std::size_t sentences = 0;
    std::size_t too_long = 0;     // lines longer than a sentence can be
    std::size_t not_sentence = 0; // lines with bytes that are not printable ASCII or no '$'/'!'
};

// Lines end with CR, LF or CR LF; a sentence is printable ASCII starting with '$' or '!', at
// most kMaxSentenceWithLineEnd characters with its line end. Blank lines are dropped, other
// lines skipped and counted. An error when the text is over kMaxUploadBytes or holds no
// sentence.
std::variant<NmeaUpload, UploadError> check_nmea_upload(std::string_view text);

// "412 sentences queued, 3 lines skipped: 2 longer than 82 characters, 1 not a sentence".
std::string upload_reply(const NmeaUpload& upload);

} // namespace sim::web
