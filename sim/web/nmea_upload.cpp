// NMEA uploads line by line: a real receiver's log holds the odd binary burst, an over-long
// line where two sentences ran together, a blank; the sentences around them still play.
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

// ", 3 lines skipped: 2 longer than 82 characters, 1 not a sentence"; "" when none was.
std::string skipped(const NmeaUpload& upload) {
    if (upload.too_long + upload.not_sentence == 0) return "";
    std::string text =
        ", " + counted(upload.too_long + upload.not_sentence, "line", "lines") + " skipped: ";
    if (upload.too_long)
        text += std::to_string(upload.too_long) + " longer than " +
                std::to_string(kMaxSentenceWithLineEnd) + " characters";
    if (upload.too_long && upload.not_sentence) text += ", ";
    if (upload.not_sentence)
        text += counted(upload.not_sentence, "not a sentence", "not sentences");
    return text;
}

} // namespace

std::variant<NmeaUpload, UploadError> check_nmea_upload(std::string_view text) {
    if (text.size() > kMaxUploadBytes) return UploadError{"more than 64 KB"};
    NmeaUpload upload;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // CR LF is one line end, not two.
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        if (!printable(line) || (line.front() != '$' && line.front() != '!')) {
            ++upload.not_sentence;
        } else if (line.size() + 2 > kMaxSentenceWithLineEnd) {
            ++upload.too_long;
        } else {
            upload.bytes.append(line);
            upload.bytes.append("\r\n");
            ++upload.sentences;
        }
    }
    if (upload.sentences == 0) return UploadError{"no sentence" + skipped(upload)};
    return upload;
}

std::string upload_reply(const NmeaUpload& upload) {
    return counted(upload.sentences, "sentence", "sentences") + " queued" + skipped(upload);
}

} // namespace sim::web
