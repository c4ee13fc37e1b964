// Reading the firmware ELF with libelf: program headers for the memory image, the symbol
// table for names.
#include "sim/cpu/elf_image.h"

#include "sim/core/device.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace sim {

namespace {

// The open file, closed on every way out.
struct File {
    int fd;
    explicit File(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

struct ElfCloser {
    void operator()(Elf* elf) const { elf_end(elf); }
};

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// "_Z8delay_msm" -> "delay_ms(unsigned long)"; empty for a name that is not mangled.
std::string demangled(const std::string& name) {
    if (!name.starts_with("_Z")) return {};
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(text.get()) : std::string();
}
} // namespace

ElfImage ElfImage::load(const std::string& path) {
    auto fail = [&](const std::string& why) -> SimError { return SimError(path + ": " + why); };
    if (elf_version(EV_CURRENT) == EV_NONE) throw fail("libelf is unusable");

    File file(path);
    const int raw_fd = file.fd;
    if (raw_fd < 0) throw fail("cannot open the file");
    std::unique_ptr<Elf, ElfCloser> elf(elf_begin(raw_fd, ELF_C_READ, nullptr));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) throw fail("not an ELF file");
    if (gelf_getclass(elf.get()) != ELFCLASS32) throw fail("not a 32-bit ELF file");
    GElf_Ehdr ehdr;
    if (gelf_getehdr(elf.get(), &ehdr) == nullptr) throw fail("unreadable ELF header");
    if (ehdr.e_machine != EM_ARM) throw fail("not an ARM executable");
    if (ehdr.e_ident[EI_DATA] != ELFDATA2LSB) throw fail("not a little-endian ARM executable");

    ElfImage image;

    size_t phnum = 0;
    if (elf_getphdrnum(elf.get(), &phnum) != 0) throw fail("unreadable program headers");
    for (size_t i = 0; i < phnum; ++i) {
        GElf_Phdr ph;
        if (gelf_getphdr(elf.get(), static_cast<int>(i), &ph) == nullptr)
            throw fail("unreadable program header");
        if (ph.p_type != PT_LOAD || ph.p_filesz == 0) continue;
        Segment segment{static_cast<uint32_t>(ph.p_paddr), std::vector<uint8_t>(ph.p_filesz)};
        if (::pread(raw_fd, segment.bytes.data(), ph.p_filesz, static_cast<off_t>(ph.p_offset)) !=
            static_cast<ssize_t>(ph.p_filesz))
            throw fail("segment at " + hex(segment.load_address) + " is cut short");
        image.segments_.push_back(std::move(segment));
    }
    if (image.segments_.empty()) throw fail("no loadable segment");

    Elf_Scn* scn = nullptr;
    while ((scn = elf_nextscn(elf.get(), scn)) != nullptr) {
        GElf_Shdr sh;
        if (gelf_getshdr(scn, &sh) == nullptr || sh.sh_type != SHT_SYMTAB) continue;
        Elf_Data* data = elf_getdata(scn, nullptr);
        if (data == nullptr || sh.sh_entsize == 0) continue;
        for (size_t i = 0; i < sh.sh_size / sh.sh_entsize; ++i) {
            GElf_Sym sym;
            if (gelf_getsym(data, static_cast<int>(i), &sym) == nullptr) continue;
            const char* name = elf_strptr(elf.get(), sh.sh_link, sym.st_name);
            // ARM mapping symbols ($a, $d, $t) mark code and data, they name nothing.
            if (name == nullptr || name[0] == '\0' || name[0] == '$') continue;
            if (sym.st_shndx == SHN_UNDEF) continue;
            Symbol s{name, static_cast<uint32_t>(sym.st_value), static_cast<uint32_t>(sym.st_size)};
            unsigned type = GELF_ST_TYPE(sym.st_info);
            // An absolute symbol is a number (a stack size, a register bit), not a place:
            // it can be looked up by name but never names an address.
            if ((type == STT_FUNC || type == STT_OBJECT || type == STT_NOTYPE) &&
                sym.st_shndx != SHN_ABS)
                image.by_address_.emplace(s.address, s);
            // A global wins over a local of the same name.
            // C++ names go in twice: as the linker knows them and demangled, as the source
            // spells them ("delay_ms(unsigned long)").
            for (const std::string& key : {s.name, demangled(s.name)})
                if (!key.empty() &&
                    (GELF_ST_BIND(sym.st_info) != STB_LOCAL || !image.by_name_.contains(key)))
                    image.by_name_.insert_or_assign(key, s);
        }
    }
    return image;
}

std::optional<ElfImage::Symbol> ElfImage::symbol(std::string_view name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

std::string ElfImage::describe(uint32_t address) const {
    auto it = by_address_.upper_bound(address);
    if (it == by_address_.begin()) return {};
    // Among the nearest symbols at or below address, prefer one whose extent holds it (a
    // zero-sized label may sit inside a function).
    const Symbol* best = &std::prev(it)->second;
    constexpr int lookback = 16;
    int steps = 0;
    for (auto back = it; back != by_address_.begin() && steps < lookback; ++steps) {
        --back;
        if (address - back->second.address < back->second.size) {
            best = &back->second;
            break;
        }
    }
    uint32_t offset = address - best->address;
    return offset == 0 ? best->name : best->name + "+" + hex(offset);
}

std::string ElfImage::describe_address(uint32_t address) const {
    std::string name = describe(address);
    return name.empty() ? hex32(address) : hex32(address) + " (" + name + ")";
}

} // namespace sim
