// Takes NMEA text pasted into the page or a part of a log file sent from it, before any of it
// reaches USART0: the bytes go to the board as they are, as --nmea sends a file (the
// firmware's own line limits decide what a long line or a binary burst means); the lines are
// counted for the reply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace sim::web {

// One send: a paste, or one part of a log the page streams.
inline constexpr std::size_t kMaxUploadBytes = 64 * 1024;
// A log the page streams in parts; a longer one plays with --nmea.
inline constexpr std::size_t kMaxLogBytes = 8 * 1024 * 1024;
// An NMEA 0183 sentence is at most 82 characters including its CR LF.
inline constexpr std::size_t kMaxSentenceWithLineEnd = 82;

struct UploadError {
    std::string reason; // for the person who sent it
};

struct NmeaUpload {
    std::string bytes;            // as sent
    std::size_t lines = 0;        // that are not blank
    std::size_t sentences = 0;    // printable ASCII from a '$' or '!'
    std::size_t too_long = 0;     // of the sentences, longer than a sentence can be
    std::size_t not_sentence = 0; // lines with bytes that are not printable ASCII or no '$'/'!'
};

// Lines end with CR, LF or CR LF. An error when the text is over kMaxUploadBytes, or when it
// is a whole send (not a later part of a log) and holds no sentence.
std::variant<NmeaUpload, UploadError> check_nmea_upload(std::string_view text, bool whole);

// "5 lines queued: 3 sentences, 1 longer than 82 characters, 1 not a sentence".
std::string upload_reply(const NmeaUpload& upload);

} // namespace sim::web
