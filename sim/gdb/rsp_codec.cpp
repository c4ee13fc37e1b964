// Hex, checksums and packet framing of the GDB remote serial protocol.
#include "sim/gdb/rsp_codec.h"

#include <charconv>

namespace sim::gdb {
namespace {

constexpr char digits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string to_hex(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::string to_hex(std::string_view text) {
    return to_hex(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string le32_hex(uint32_t value) {
    const uint8_t bytes[] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                             uint8_t(value >> 24)};
    return to_hex(bytes);
}

std::optional<std::vector<uint8_t>> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return bytes;
}

std::optional<uint32_t> le32_from_hex(std::string_view hex) {
    const auto bytes = from_hex(hex);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return uint32_t((*bytes)[0]) | uint32_t((*bytes)[1]) << 8 | uint32_t((*bytes)[2]) << 16 |
           uint32_t((*bytes)[3]) << 24;
}

std::optional<uint32_t> parse_number(std::string_view hex) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.empty() || error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    return value;
}

uint8_t checksum(std::string_view payload) {
    uint8_t sum = 0;
    for (char c : payload)
        sum += static_cast<uint8_t>(c);
    return sum;
}

std::string escape(std::string_view data) {
    std::string escaped;
    for (char c : data) {
        if (c == '$' || c == '#' || c == '}' || c == '*') {
            escaped += '}';
            escaped += static_cast<char>(c ^ 0x20);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string frame(std::string_view payload) {
    const std::string escaped = escape(payload);
    const uint8_t sum = checksum(escaped);
    return "$" + escaped + "#" + digits[sum >> 4] + digits[sum & 0xF];
}

std::string unescape(std::string_view data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '}' && i + 1 < data.size())
            out += static_cast<char>(data[++i] ^ 0x20);
        else
            out += data[i];
    }
    return out;
}

std::optional<Incoming> take_incoming(std::string& buffer) {
    while (!buffer.empty()) {
        const char c = buffer.front();
        if (c == '$') break;
        buffer.erase(0, 1);
        if (c == '\x03') return Incoming{Incoming::Kind::interrupt, {}};
        if (c == '-') return Incoming{Incoming::Kind::nack, {}};
        // '+' acks and anything else outside a packet are dropped.
    }
    const auto hash = buffer.find('#');
    if (hash == std::string::npos) {
        if (buffer.size() > packet_size) buffer.clear();
        return std::nullopt;
    }
    if (buffer.size() < hash + 3) return std::nullopt;
    const auto start = buffer.rfind('$', hash);
    std::string payload = buffer.substr(start + 1, hash - start - 1);
    const auto sent = from_hex(std::string_view(buffer).substr(hash + 1, 2));
    buffer.erase(0, hash + 3);
    if (!sent || (*sent)[0] != checksum(payload)) return Incoming{Incoming::Kind::bad_checksum, {}};
    return Incoming{Incoming::Kind::packet, std::move(payload)};
}

} // namespace sim::gdb
