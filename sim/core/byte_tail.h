// The last bytes of a stream that may go on for as long as a run (what a USART transmits): at
// least `keep` of them, and the count of all, so that readers who take the bytes as they come,
// by their position in the stream, never need the whole stream in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class ByteTail {
  public:
    explicit ByteTail(size_t keep) : keep_(keep) {}

    void push(char byte) {
        bytes_.push_back(byte);
        // Dropped in halves, so that a byte costs its share of one move.
        if (bytes_.size() >= 2 * keep_) {
            dropped_ += bytes_.size() - keep_;
            bytes_.erase(0, bytes_.size() - keep_);
        }
    }
    // The bytes kept: the whole stream while it is shorter than `keep`.
    std::string_view kept() const { return bytes_; }
    // Bytes pushed so far, kept or not.
    uint64_t count() const { return dropped_ + bytes_.size(); }
    // The bytes from position `from` of the stream on, less any dropped already.
    std::string_view since(uint64_t from) const {
        return std::string_view(bytes_).substr(
            std::min(std::max(from, dropped_) - dropped_, uint64_t{bytes_.size()}));
    }

  private:
    size_t keep_;
    std::string bytes_;
    uint64_t dropped_ = 0; // bytes before bytes_[0]
};

} // namespace sim
