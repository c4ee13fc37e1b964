// Sums the loadable segments of the image by the memory they land in.
#include "image_sizes.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint64_t flash_base = 0x100000, flash_size = 256 * 1024;
constexpr uint64_t ram_base = 0x200000, ram_size = 64 * 1024;

bool in(uint64_t addr, uint64_t base, uint64_t size) {
    return addr >= base && addr < base + size;
}

// An open ELF file, closed with its descriptor.
class ElfFile {
  public:
    explicit ElfFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
        if (elf_ == nullptr || elf_kind(elf_) != ELF_K_ELF) {
            close_all();
            throw std::runtime_error(path + " is not an ELF file");
        }
    }
    ~ElfFile() { close_all(); }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;
    Elf* get() const { return elf_; }

  private:
    void close_all() {
        if (elf_ != nullptr) elf_end(elf_);
        close(fd_);
    }
    int fd_;
    Elf* elf_ = nullptr;
};

} // namespace

ImageSizes read_image_sizes(const std::string& elf_path) {
    if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf unusable");
    const ElfFile elf(elf_path);
    size_t count = 0;
    if (elf_getphdrnum(elf.get(), &count) != 0)
        throw std::runtime_error(elf_path + ": no program headers");
    ImageSizes sizes;
    uint64_t ram_end = ram_base;
    for (size_t k = 0; k < count; ++k) {
        GElf_Phdr header;
        if (gelf_getphdr(elf.get(), static_cast<int>(k), &header) == nullptr) continue;
        if (header.p_type != PT_LOAD) continue;
        if (in(header.p_paddr, flash_base, flash_size)) sizes.flash_bytes += header.p_filesz;
        if (in(header.p_vaddr, ram_base, ram_size)) {
            ram_end = std::max(ram_end, header.p_vaddr + header.p_memsz);
        }
    }
    sizes.ram_bytes = ram_end - ram_base;
    return sizes;
}
