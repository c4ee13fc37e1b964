// Fuzz entry point: the fuzzer's bytes are what a client has sent so far, judged as the web
// server's guard judges them before cpp-httplib reads a byte. A verdict must be one of the
// refusals the guard answers with, a whole request must lie within what was sent and be
// judged the same when sent alone, and before the head has ended only its size and lines may
// be refused.
#include "sim/web/request_head.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string_view>

namespace {

using sim::web::HeadVerdict;

[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

bool allowed(std::string_view host) {
    return host == "localhost" || host == "127.0.0.1";
}

// Small limits, so that the fuzzer reaches each of them with short inputs.
constexpr sim::web::HeadLimits limits{512, 8, 128, 256};

HeadVerdict judge(std::string_view data) {
    return sim::web::vet_head(data, limits, allowed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    const HeadVerdict verdict = judge(data);
    switch (verdict.state) {
    case HeadVerdict::State::refused:
        switch (verdict.status) {
        case 400:
        case 411:
        case 413:
        case 421:
        case 431:
            break;
        default:
            fail("a refusal with a status the guard does not answer with");
        }
        if (verdict.why.empty()) fail("a refusal without a reason");
        // Only a head too long or with too many lines is refused before it ends.
        if (data.find("\r\n\r\n") == std::string_view::npos && verdict.status != 431)
            fail("a refusal other than 431 before the head ended");
        break;
    case HeadVerdict::State::complete: {
        const size_t head_end = data.find("\r\n\r\n");
        if (head_end == std::string_view::npos) fail("a request complete without a head's end");
        if (verdict.request_bytes < head_end + 4 || verdict.request_bytes > size)
            fail("a request longer than what was sent, or shorter than its head");
        if (verdict.request_bytes - head_end - 4 > limits.body_bytes)
            fail("a body over the limit passed");
        const HeadVerdict alone = judge(data.substr(0, verdict.request_bytes));
        if (alone.state != HeadVerdict::State::complete ||
            alone.request_bytes != verdict.request_bytes)
            fail("the request alone is judged otherwise than with what followed it");
        break;
    }
    case HeadVerdict::State::incomplete:
        // Less of it has fewer lines, each no longer: still nothing to judge.
        if (judge(data.substr(0, size / 2)).state != HeadVerdict::State::incomplete)
            fail("a part of an unfinished head judged");
        break;
    }
    return 0;
}
