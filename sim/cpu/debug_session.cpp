// The debugging session's own answers: breakpoints past the resume address, and the stop it
// noted.
#include "sim/cpu/debug_session.h"

namespace sim {

std::optional<uint32_t> DebugSession::breakpoint_in(uint32_t begin, uint32_t end,
                                                    std::optional<uint32_t> resume_from) const {
    if (!debugger.has_breakpoints()) return std::nullopt;
    auto at = debugger.first_breakpoint_in(begin, end);
    if (at && at == resume_from) at = debugger.first_breakpoint_in(*at + 4, end);
    return at;
}

std::optional<RunResult> DebugSession::take_stop(uint32_t pc) {
    if (hit) {
        const uint32_t at = *hit;
        hit.reset();
        return RunResult{RunResult::End::reached, std::nullopt, at};
    }
    if (watched) {
        watched = false;
        return RunResult{RunResult::End::watched, std::nullopt, pc};
    }
    if (stop_requested && (*stop_requested)()) return RunResult{RunResult::End::interrupted};
    return std::nullopt;
}

} // namespace sim
