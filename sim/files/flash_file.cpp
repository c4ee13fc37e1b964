// Reading and writing a flash file and the text of its non-volatile bits.
#include "sim/files/flash_file.h"

#include "sim/files/file_beside.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace sim {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) {
    throw std::runtime_error(path + ": " + why);
}

void parse_nvm(const std::string& path, std::istream& in, StoredFlash& flash) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string key, value, rest;
        if (!(fields >> key)) continue; // a blank line
        if (!(fields >> value) || (fields >> rest))
            fail(path, "line " + std::to_string(number) + ": want \"NAME VALUE\"");
        size_t used = 0;
        unsigned long v = 0;
        try {
            v = std::stoul(value, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        const bool fits = used == value.size() && v <= (key == "gpnvm"   ? 0x7ul
                                                        : key == "locks" ? 0xFFFFul
                                                                         : 1ul);
        if (!fits || (key != "gpnvm" && key != "locks" && key != "security"))
            fail(path, "line " + std::to_string(number) + ": \"" + line +
                           "\" is not gpnvm 0-0x7, locks 0-0xFFFF or security 0/1");
        if (key == "gpnvm") flash.gpnvm = uint32_t(v);
        if (key == "locks") flash.locks = uint32_t(v);
        if (key == "security") flash.security = v != 0;
    }
}

void write_beside(const std::string& path, const void* data, size_t size) {
    const OutputTarget target = output_target(path);
    std::optional<FileBeside> file = FileBeside::create(target);
    if (!file) fail(path, std::string("cannot write: ") + std::strerror(errno));
    const bool written = std::fwrite(data, 1, size, file->file()) == size;
    if (!written || !file->close() || !file->rename_to(target.path))
        fail(path, std::string("cannot write: ") + std::strerror(errno));
}

} // namespace

std::string flash_nvm_path(const std::string& path) {
    return path + ".nvm";
}

std::optional<StoredFlash> read_flash_file(const std::string& path, size_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return std::nullopt;
        fail(path, std::string("cannot read the flash file: ") + std::strerror(errno));
    }
    StoredFlash flash;
    flash.bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) fail(path, "cannot read the flash file");
    if (flash.bytes.size() != size)
        fail(path, "a flash file holds the flash's " + std::to_string(size) + " bytes; this has " +
                       std::to_string(flash.bytes.size()));
    const std::string nvm_path = flash_nvm_path(path);
    if (std::ifstream nvm(nvm_path); nvm) parse_nvm(nvm_path, nvm, flash);
    return flash;
}

void write_flash_file(const std::string& path, const StoredFlash& flash) {
    write_beside(path, flash.bytes.data(), flash.bytes.size());
    char text[96];
    const int n = std::snprintf(text, sizeof text, "gpnvm 0x%X\nlocks 0x%04X\nsecurity %d\n",
                                flash.gpnvm, flash.locks, flash.security ? 1 : 0);
    write_beside(flash_nvm_path(path), text, size_t(n));
}

} // namespace sim
