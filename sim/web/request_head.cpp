// The request head read as the guard needs it: line and header counts, Host, the body's
// length, and the driving page's token. Every value is taken once; a header given twice where
// readers may disagree on which counts is refused.
#include "sim/web/request_head.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace sim::web {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "localhost:8080" -> "localhost", "[::1]:8080" -> "::1".
std::string_view host_name(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(1, close - 1);
    }
    return host.substr(0, host.find(':'));
}

// Methods whose requests carry a body, and so must say how long it is.
bool carries_body(std::string_view request_line) {
    const std::string_view method = request_line.substr(0, request_line.find(' '));
    return method == "POST" || method == "PUT" || method == "PATCH";
}

HeadVerdict refused(int status, std::string why) {
    HeadVerdict v;
    v.state = HeadVerdict::State::refused;
    v.status = status;
    v.why = std::move(why);
    return v;
}

std::string kb(std::size_t bytes) {
    return std::to_string(bytes / 1024) + " KB";
}

} // namespace

HeadVerdict vet_head(std::string_view data, const HeadLimits& limits,
                     const std::function<bool(std::string_view)>& host_allowed) {
    const size_t head_end = data.find("\r\n\r\n");
    std::string_view head = data.substr(0, head_end);
    // The head ends before its last line's CR LF: a head still coming is judged without the
    // part of its end that has come, or it would count a line and bytes the whole one lacks.
    if (head_end == std::string_view::npos) {
        for (const std::string_view end : {"\r\n\r", "\r\n", "\r"}) {
            if (head.ends_with(end)) {
                head.remove_suffix(end.size());
                break;
            }
        }
    }
    if (head.size() > limits.head_bytes)
        return refused(431, "request head over " + kb(limits.head_bytes));

    std::size_t lines = 0;
    std::string_view request_line;
    std::optional<std::string_view> host;
    std::optional<std::string_view> length;
    int lengths = 0;
    bool chunked = false;
    std::string_view token;
    for (size_t pos = 0; pos < head.size();) {
        size_t end = head.find('\n', pos);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(pos, end - pos);
        if (line.size() > limits.header_line_bytes)
            return refused(431, "a header line over " + kb(limits.header_line_bytes));
        if (lines++ == 0) {
            request_line = line;
        } else {
            const size_t colon = line.find(':');
            const std::string_view name = line.substr(0, colon);
            const std::string_view value =
                colon == std::string_view::npos ? "" : trimmed(line.substr(colon + 1));
            if (same_name(name, "Host")) host = value;
            if (same_name(name, "Content-Length")) {
                length = value;
                ++lengths;
            }
            if (same_name(name, "Transfer-Encoding")) chunked = true;
            if (same_name(name, "X-Driver-Token")) token = value;
        }
        pos = end + 1;
    }
    if (lines > limits.header_lines + 1)
        return refused(431, "more than " + std::to_string(limits.header_lines) + " header lines");

    HeadVerdict verdict;
    verdict.token = token;
    if (head_end == std::string_view::npos) return verdict;
    if (host && !host_allowed(host_name(*host)))
        return refused(421, "this board answers to localhost and its own address, not to " +
                                std::string(host_name(*host).substr(0, 64)));
    if (chunked || (!length && carries_body(request_line)))
        return refused(411, "send the body with a Content-Length");
    if (lengths > 1) return refused(400, "more than one Content-Length");
    size_t body = 0;
    if (length) {
        if (length->empty() || !std::all_of(length->begin(), length->end(),
                                            [](char c) { return c >= '0' && c <= '9'; }))
            return refused(400, "a Content-Length that is not a decimal number");
        // Ten digits or more is over any limit here, and would overflow a conversion.
        body = length->size() > 9 ? SIZE_MAX : std::stoul(std::string(*length));
        if (body > limits.body_bytes)
            return refused(413, "request body over " + kb(limits.body_bytes));
    }
    if (data.size() < head_end + 4 + body) return verdict;
    verdict.state = HeadVerdict::State::complete;
    verdict.request_bytes = head_end + 4 + body;
    return verdict;
}

} // namespace sim::web
