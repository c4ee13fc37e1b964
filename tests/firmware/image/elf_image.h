// Read access to the firmware ELF for the build checks: its sections, its symbols (looked up by
// their C++ names) and the 32-bit words it puts into the flash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ElfSection {
    std::string name;
    uint32_t addr; // where it runs
    uint32_t size;
};

struct ElfSymbol {
    std::string name;      // as in the file (mangled)
    std::string demangled; // sendchar(int); the same as name for C symbols
    uint32_t value;
    uint32_t size;
};

class ElfImage {
  public:
    // Throws std::runtime_error naming the file when it cannot be read as an ELF.
    explicit ElfImage(const std::string& path);

    const std::vector<ElfSection>& sections() const { return sections_; }
    const ElfSection* section(const std::string& name) const;
    // By mangled or demangled name.
    std::optional<ElfSymbol> symbol(const std::string& name) const;
    const std::vector<ElfSymbol>& symbols() const { return symbols_; }
    // The word that the image loads at addr (a load address: the initial values of the data
    // lie in flash); throws if nothing is loaded there.
    uint32_t loaded_word(uint32_t addr) const;

  private:
    struct Segment {
        uint32_t load_addr;
        std::vector<uint8_t> bytes;
    };
    std::vector<Segment> segments_;
    std::vector<ElfSection> sections_;
    std::vector<ElfSymbol> symbols_;
};
