// Option and symbol checks made before the run, so that nothing fails only after it.
#include "sim/cli/run_checks.h"

#include <cmath>
#include <cstdlib>

namespace sim {

std::string check_seconds(const std::string& text) {
    char* end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    // Decimal only: strtod also reads hexadecimal ("0x10"), which no one means as seconds.
    const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                       text.find_first_of("xX") == std::string::npos;
    if (whole && std::isfinite(s) && s >= 0 && s <= max_seconds) return {};
    return text + " is not a number of seconds from 0 to " +
           std::to_string(static_cast<long long>(max_seconds));
}

std::string check_symbols(const Machine& machine, const std::string& elf_path, bool text) {
    if (text && !machine.elf().symbol("font8x16"))
        throw SimError("--text: " + elf_path +
                       " has no symbol font8x16 (stripped?), so the screen cannot be read as text");
    if (machine.checks_stack()) return {};
    return "warning: " + elf_path + " has no symbol Stack_Mem (stripped?): the stack check is off";
}

} // namespace sim
