// Flash and RAM taken by a firmware image, read from its ELF program headers.
#pragma once

#include <cstdint>
#include <string>

struct ImageSizes {
    uint64_t flash_bytes = 0; // everything loaded into flash: code, constants, initial data
    uint64_t ram_bytes = 0;   // from the start of RAM to the end of the last region placed there
};

// Throws std::runtime_error when the file is not a readable ELF.
ImageSizes read_image_sizes(const std::string& elf_path);
