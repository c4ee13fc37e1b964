// Encoding of the page's events. The format is ours on both ends (page.js decodes it).
#include "sim/web/page_events.h"

#include <cmath>
#include <cstdio>

namespace sim::web {

namespace {

std::string event(const char* name, const std::string& json) {
    return std::string("event: ") + name + "\ndata: " + json + "\n\n";
}

std::string base64_rows(std::span<const std::uint16_t> pixels) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels.size() * 2);
    for (const std::uint16_t p : pixels) {
        bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    }
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t chunk =
            bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += kDigits[chunk >> 18 & 63];
        out += kDigits[chunk >> 12 & 63];
        out += left > 1 ? kDigits[chunk >> 6 & 63] : '=';
        out += left > 2 ? kDigits[chunk & 63] : '=';
    }
    return out;
}

std::string json_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + json_string(items[i]);
    return out + "]";
}

std::string json_number(double value) {
    if (!std::isfinite(value)) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

std::int64_t micros_since(WebSession::Clock::time_point epoch, WebSession::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - epoch).count();
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string hello_event(const std::string& token, const std::vector<std::string>& samples,
                        const std::vector<std::string>& paces) {
    return event("hello",
                 "{\"token\":" + json_string(token) + ",\"width\":" + std::to_string(kScreenWidth) +
                     ",\"height\":" + std::to_string(kScreenHeight) +
                     ",\"samples\":" + json_list(samples) + ",\"paces\":" + json_list(paces) + "}");
}

std::string control_event(bool you_drive, bool someone_drives) {
    return event("control", std::string("{\"youDrive\":") + (you_drive ? "true" : "false") +
                                ",\"someoneDrives\":" + (someone_drives ? "true" : "false") + "}");
}

std::string frame_event(const FrameUpdate& update, std::int64_t published_us,
                        std::int64_t sent_us) {
    std::string json = "{\"version\":" + std::to_string(update.version) +
                       ",\"publishedUs\":" + std::to_string(published_us) +
                       ",\"sentUs\":" + std::to_string(sent_us) + ",\"runs\":[";
    for (std::size_t i = 0; i < update.runs.size(); ++i) {
        const RowRun& run = update.runs[i];
        json += (i ? ",[" : "[") + std::to_string(run.first) + "," + std::to_string(run.count) +
                ",\"" + base64_rows(run.pixels) + "\"]";
    }
    return event("frame", json + "]}");
}

std::string status_event(const RunStatus& status, std::uint64_t frame_version) {
    return event("status", "{\"emulatedSeconds\":" + json_number(status.emulated_seconds) +
                               ",\"cycles\":" + std::to_string(status.cycles) +
                               ",\"speed\":" + json_number(status.speed) +
                               ",\"targetSpeed\":" + json_number(status.target_speed) +
                               ",\"pace\":" + json_string(status.pace) +
                               ",\"paused\":" + (status.paused ? "true" : "false") +
                               ",\"halted\":" + (status.halted ? "true" : "false") +
                               ",\"unseen\":" + json_string(status.unseen) +
                               ",\"frameVersion\":" + std::to_string(frame_version) + "}");
}

std::string text_event(const std::array<std::string, kTextRows>& rows) {
    return event("text", "{\"rows\":" + json_list({rows.begin(), rows.end()}) + "}");
}

std::string log_event(std::size_t first_index, const std::vector<std::string>& lines) {
    return event("log", "{\"first\":" + std::to_string(first_index) +
                            ",\"lines\":" + json_list(lines) + "}");
}

} // namespace sim::web
