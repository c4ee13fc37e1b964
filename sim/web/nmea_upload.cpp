// NMEA uploads counted line by line: a real receiver's log holds the odd binary burst, lines
// longer than a sentence (a receiver's own messages, two sentences run together), blanks; all
// of it goes to the board, which copes with it as it would on its cable.
#include "sim/web/nmea_upload.h"

#include <algorithm>

namespace sim::web {

namespace {

bool printable(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7E;
    });
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::variant<NmeaUpload, UploadError> check_nmea_upload(std::string_view text, bool whole) {
    if (text.size() > kMaxUploadBytes) return UploadError{"more than 64 KB in one send"};
    NmeaUpload upload;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // CR LF is one line end, not two.
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        ++upload.lines;
        if (!printable(line) || (line.front() != '$' && line.front() != '!')) {
            ++upload.not_sentence;
            continue;
        }
        ++upload.sentences;
        if (line.size() + 2 > kMaxSentenceWithLineEnd) ++upload.too_long;
    }
    if (whole && upload.sentences == 0)
        return UploadError{"no sentence" +
                           (upload.lines ? " in " + counted(upload.lines, "line", "lines") : "")};
    upload.bytes = text;
    return upload;
}

std::string upload_reply(const NmeaUpload& upload) {
    std::string text = counted(upload.lines, "line", "lines") +
                       " queued: " + counted(upload.sentences, "sentence", "sentences");
    if (upload.too_long)
        text += ", " + std::to_string(upload.too_long) + " longer than " +
                std::to_string(kMaxSentenceWithLineEnd) + " characters";
    if (upload.not_sentence)
        text += ", " + counted(upload.not_sentence, "not a sentence", "not sentences");
    return text;
}

} // namespace sim::web
