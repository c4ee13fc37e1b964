// For tests of the virtual board's errors: the message that a call throws.
#pragma once

#include "sim/core/device.h"

#include <string>

namespace sim::test {

// The SimError message thrown by f, or "no error".
template <typename F> std::string error_text(F&& f) {
    try {
        f();
    } catch (const SimError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace sim::test
