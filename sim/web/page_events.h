// The server-sent events the page listens to, as text ready for the stream: one JSON object
// per event, rows of the panel as base64 of their RGB565 pixels (little-endian).
#pragma once

#include "sim/web/web_session.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim::web {

// Microseconds on the server's steady clock since `epoch`: frame events carry when the frame
// was handed over and when it was sent, so a page can measure the path to its canvas.
std::int64_t micros_since(WebSession::Clock::time_point epoch, WebSession::Clock::time_point t);

// The first event of a stream: the page's driver token, the screen's size (the canvas takes
// it) and the choices of sample and pace.
std::string hello_event(const std::string& token, const std::vector<std::string>& samples,
                        const std::vector<std::string>& paces);
std::string control_event(bool you_drive, bool someone_drives);
std::string frame_event(const FrameUpdate& update, std::int64_t published_us, std::int64_t sent_us);
std::string status_event(const RunStatus& status, std::uint64_t frame_version);
std::string text_event(const std::array<std::string, kTextRows>& rows);
std::string log_event(std::size_t first_index, const std::vector<std::string>& lines);

// JSON string literal with quotes; control characters escaped.
std::string json_string(std::string_view text);

} // namespace sim::web
