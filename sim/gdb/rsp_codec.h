// The byte level of the GDB remote serial protocol: hex, checksums, "$payload#cs" framing with
// '}' escapes, and splitting a received byte stream into packets, acks and interrupts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim::gdb {

// Largest packet the server takes (announced in qSupported as hex 4000).
constexpr std::size_t packet_size = 0x4000;

std::string to_hex(std::span<const uint8_t> bytes);
std::string to_hex(std::string_view text);
// Registers travel as their bytes in target (little-endian) order.
std::string le32_hex(uint32_t value);
std::optional<std::vector<uint8_t>> from_hex(std::string_view hex);
std::optional<uint32_t> le32_from_hex(std::string_view hex);
// A plain hex number, as in addresses and lengths ("100000", "4").
std::optional<uint32_t> parse_number(std::string_view hex);

uint8_t checksum(std::string_view payload);
// "$payload#cs", escaping the bytes that framing gives a meaning to.
std::string frame(std::string_view payload);
// The '}' escapes of the bytes that framing gives a meaning to ('$', '#', '}', '*'), and back
// (binary data of X packets).
std::string escape(std::string_view data);
std::string unescape(std::string_view data);

struct Incoming {
    enum class Kind { packet, bad_checksum, interrupt, nack };
    Kind kind;
    std::string payload;
};

// Takes the first complete item off the front of `buffer`; acks and stray bytes are dropped.
// Nothing when the buffer holds only part of a packet. A '$' starts the packet over (it never
// occurs unescaped inside one), and a packet that grows past packet_size without its end is
// dropped.
std::optional<Incoming> take_incoming(std::string& buffer);

} // namespace sim::gdb
