// A firmware ELF as the virtual board needs it: the bytes of its loadable segments at their
// load addresses, and its symbol table for lookups and for naming code addresses in reports.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class ElfImage {
  public:
    struct Segment {
        uint32_t load_address; // physical address: where the bytes sit in flash or RAM at reset
        std::vector<uint8_t> bytes;
    };
    struct Symbol {
        std::string name;
        uint32_t address;
        uint32_t size;
    };

    // Reads a 32-bit little-endian ARM executable; throws SimError with one line naming the
    // file and the problem (unreadable, not ELF, not ELF32, not ARM, no loadable segment).
    static ElfImage load(const std::string& path);

    const std::vector<Segment>& segments() const { return segments_; }

    std::optional<Symbol> symbol(std::string_view name) const;
    // The function or object symbol at or below address that contains it (or, failing that,
    // the nearest one below it): "main+0x1c". Empty when nothing lies below.
    std::string describe(uint32_t address) const;
    // The address with its symbol, for reports: "0x00100234 (main+0x10)", or the address alone.
    std::string describe_address(uint32_t address) const;

  private:
    std::vector<Segment> segments_;
    std::map<std::string, Symbol, std::less<>> by_name_;
    std::multimap<uint32_t, Symbol> by_address_; // functions, objects and labels, never absolutes
};

} // namespace sim
