// The tail of a stream: what it keeps stays bounded however long the stream, and a reader who
// takes the bytes as they come, by position, gets the whole stream in order.
#include "sim/core/byte_tail.h"

#include <gtest/gtest.h>

namespace {

// The stream's byte at a position: no period that the tail's halving could hide.
char byte_at(uint64_t position) {
    return static_cast<char>('a' + position * 7 % 26 + position / 1000 % 3);
}

TEST(ByteTail, KeepsABoundedSuffixAndGivesAReaderEveryByte) {
    constexpr size_t keep = 100;
    sim::ByteTail tail(keep);
    std::string stream, read;
    uint64_t taken = 0;
    // Readers that look every so many bytes, at most `keep` apart.
    for (const uint64_t every : {1u, 37u, 100u}) {
        for (int i = 0; i < 1000; ++i) {
            const char c = byte_at(stream.size());
            stream.push_back(c);
            tail.push(c);
            ASSERT_LT(tail.kept().size(), 2 * keep);
            ASSERT_EQ(tail.kept(),
                      std::string_view(stream).substr(stream.size() - tail.kept().size()));
            if ((i + 1) % every == 0 || i == 999) {
                read += tail.since(taken);
                taken = tail.count();
            }
        }
    }
    EXPECT_EQ(tail.count(), stream.size());
    EXPECT_EQ(read, stream) << "a reader within `keep` bytes misses nothing";
    EXPECT_GE(tail.kept().size(), keep);
    EXPECT_EQ(tail.since(0).size(), tail.kept().size()) << "what was dropped is gone";
    EXPECT_EQ(tail.since(tail.count() + 5), "");
}

} // namespace
