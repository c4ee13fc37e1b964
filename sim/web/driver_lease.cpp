// Driver tokens: unguessable, so a page (or a script) cannot drive with another page's token.
#include "sim/web/driver_lease.h"

#include <cstdio>
#include <random>

namespace sim::web {

std::string DriverLease::join() {
    static thread_local std::random_device entropy;
    std::lock_guard lock(mutex_);
    std::string token;
    do {
        token.clear();
        for (int word = 0; word < 4; ++word) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(entropy()));
            token += hex;
        }
    } while (watchers_.count(token) != 0);
    watchers_.insert(token);
    return token;
}

void DriverLease::leave(const std::string& token) {
    std::lock_guard lock(mutex_);
    watchers_.erase(token);
    if (driver_ == token) driver_.clear();
}

bool DriverLease::claim(const std::string& token) {
    std::lock_guard lock(mutex_);
    if (watchers_.count(token) == 0) return false;
    if (driver_.empty()) driver_ = token;
    return driver_ == token;
}

bool DriverLease::drives(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return !token.empty() && driver_ == token;
}

bool DriverLease::has_driver() const {
    std::lock_guard lock(mutex_);
    return !driver_.empty();
}

} // namespace sim::web
