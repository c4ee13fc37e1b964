// The firmware ELF read through libelf.
#include "elf_image.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(text.get()) : std::string(name);
}

struct File {
    int fd;
    ~File() {
        if (fd >= 0) close(fd);
    }
};

} // namespace

ElfImage::ElfImage(const std::string& path) {
    auto fail = [&](const char* what) {
        throw std::runtime_error(path + ": " + what + ": " + elf_errmsg(-1));
    };
    if (elf_version(EV_CURRENT) == EV_NONE) fail("libelf");
    File file{open(path.c_str(), O_RDONLY)};
    if (file.fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::unique_ptr<Elf, decltype(&elf_end)> elf(elf_begin(file.fd, ELF_C_READ, nullptr), &elf_end);
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) fail("not an ELF file");
    size_t names = 0;
    if (elf_getshdrstrndx(elf.get(), &names) != 0) fail("no section names");

    size_t file_size = 0;
    const char* file_bytes = elf_rawfile(elf.get(), &file_size);
    size_t headers = 0;
    if (!file_bytes || elf_getphdrnum(elf.get(), &headers) != 0) fail("no program headers");
    for (size_t i = 0; i < headers; ++i) {
        GElf_Phdr header;
        if (!gelf_getphdr(elf.get(), static_cast<int>(i), &header)) fail("bad program header");
        if (header.p_type != PT_LOAD || header.p_filesz == 0) continue;
        if (header.p_offset + header.p_filesz > file_size) fail("segment beyond the file");
        const auto* begin = reinterpret_cast<const uint8_t*>(file_bytes + header.p_offset);
        segments_.push_back({static_cast<uint32_t>(header.p_paddr),
                             std::vector<uint8_t>(begin, begin + header.p_filesz)});
    }

    for (Elf_Scn* scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
        GElf_Shdr header;
        if (!gelf_getshdr(scn, &header)) fail("bad section header");
        if (header.sh_type == SHT_SYMTAB) {
            Elf_Data* data = elf_getdata(scn, nullptr);
            const size_t count = header.sh_size / header.sh_entsize;
            for (size_t i = 0; i < count; ++i) {
                GElf_Sym sym;
                if (!gelf_getsym(data, static_cast<int>(i), &sym)) fail("bad symbol");
                const char* name = elf_strptr(elf.get(), header.sh_link, sym.st_name);
                if (name == nullptr || *name == '\0') continue;
                symbols_.push_back({name, demangle(name), static_cast<uint32_t>(sym.st_value),
                                    static_cast<uint32_t>(sym.st_size)});
            }
        }
        if ((header.sh_flags & SHF_ALLOC) != 0)
            sections_.push_back({elf_strptr(elf.get(), names, header.sh_name),
                                 static_cast<uint32_t>(header.sh_addr),
                                 static_cast<uint32_t>(header.sh_size)});
    }
}

const ElfSection* ElfImage::section(const std::string& name) const {
    for (const ElfSection& s : sections_)
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<ElfSymbol> ElfImage::symbol(const std::string& name) const {
    for (const ElfSymbol& s : symbols_)
        if (s.name == name || s.demangled == name) return s;
    return std::nullopt;
}

uint32_t ElfImage::loaded_word(uint32_t addr) const {
    for (const Segment& s : segments_) {
        if (addr < s.load_addr || addr + 4 > s.load_addr + s.bytes.size()) continue;
        const uint8_t* p = s.bytes.data() + (addr - s.load_addr);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    throw std::runtime_error("nothing is loaded at address " + std::to_string(addr));
}
