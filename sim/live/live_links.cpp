// Telling a live --nmea source from a file, and opening the one it names.
#include "sim/live/live_links.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

bool is_tcp(const std::string& spec) {
    return spec.rfind("tcp:", 0) == 0;
}

bool is_character_device(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

bool stdin_is_a_file() {
    struct stat st {};
    return ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
}

bool names_live_link(const std::string& spec) {
    return (spec == "-" && !stdin_is_a_file()) || is_tcp(spec) || is_character_device(spec);
}

std::unique_ptr<SerialLink> open_live_link(const std::string& spec) {
    if (spec == "-") return open_stdin_link();
    if (is_tcp(spec)) return connect_tcp(spec);
    return open_serial_device(spec);
}

} // namespace sim
