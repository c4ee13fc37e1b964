// The guard's look at what a client has sent so far, before cpp-httplib reads a byte of it:
// whether the request (head and body) is all there, or is refused and with what status.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sim::web {

struct HeadLimits {
    std::size_t head_bytes = 16 * 1024; // request line and headers
    std::size_t header_lines = 64;
    std::size_t header_line_bytes = 8 * 1024;
    std::size_t body_bytes = 64 * 1024;
};

struct HeadVerdict {
    enum class State {
        incomplete, // more must come before the request can be judged
        complete,   // the whole request is there and within the limits
        refused,    // answer `status` with `why` and close
    };
    State state = State::incomplete;
    int status = 0;
    std::string why;
    // Of a complete request: its length, head and body.
    std::size_t request_bytes = 0;
    // The X-Driver-Token header as far as it has arrived (a request to keep a worker for).
    std::string_view token;
};

// Looks at `data`, the bytes a client has sent so far. A head too long or with too many lines
// is refused (431) before it ends; once it has ended: a Host that host_allowed refuses (421),
// a body without a length, chunked or not (411), two Content-Length headers or one that is
// not a plain decimal (400: a reader that takes the other value would wait on a body that
// never comes), a body over the limit (413). Requests without a Host pass.
HeadVerdict vet_head(std::string_view data, const HeadLimits& limits,
                     const std::function<bool(std::string_view)>& host_allowed);

} // namespace sim::web
