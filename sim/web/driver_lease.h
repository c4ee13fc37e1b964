// One page drives the run at a time: every watching page holds a token, the first to claim
// control keeps it until its page goes away; the others watch.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace sim::web {

class DriverLease {
  public:
    // A new watcher's token: 128 random bits in hex, unlike any other watcher's.
    std::string join();
    // The watcher's page has gone; when it drove, control is free for the next claim.
    void leave(const std::string& token);
    // Control for a watcher that asks: granted when nobody drives or it drives already.
    bool claim(const std::string& token);
    bool drives(const std::string& token) const;
    bool has_driver() const;

  private:
    mutable std::mutex mutex_;
    std::set<std::string> watchers_;
    std::string driver_;
};

} // namespace sim::web
