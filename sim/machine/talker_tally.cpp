// A token counts as the firmware of the any-talker image would take it: "$", two upper-case
// letters, GGA, RMC or VTG, and a checksum that holds (or none).
#include "sim/machine/talker_tally.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

constexpr std::array<std::string_view, 3> page_types{"RMC", "GGA", "VTG"}; // in the page's order

bool upper(char c) {
    return c >= 'A' && c <= 'Z';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The XOR of the characters between "$" and "*" against the two hex digits after "*", which
// must end the token; a token without "*" carries no checksum and passes.
bool checksum_holds(std::string_view token) {
    const size_t star = token.find('*');
    if (star == std::string_view::npos) return true;
    if (token.size() != star + 3) return false;
    const int high = hex_digit(token[star + 1]), low = hex_digit(token[star + 2]);
    if (high < 0 || low < 0) return false;
    unsigned sum = 0;
    for (const char c : token.substr(1, star - 1))
        sum ^= static_cast<unsigned char>(c);
    return sum == static_cast<unsigned>(high * 16 + low);
}

bool page_sentence(std::string_view token) {
    return token.size() >= 6 && token[0] == '$' && upper(token[1]) && upper(token[2]) &&
           std::find(page_types.begin(), page_types.end(), token.substr(3, 3)) !=
               page_types.end() &&
           checksum_holds(token);
}

// White space as the firmware's token input skips it.
bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

void TalkerTally::count(const Event& event) {
    if (event.what == EventWhat::line_received && std::string_view(event.source) == "USART0")
        count_line(event.detail);
}

void TalkerTally::count_line(std::string_view line) {
    size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && blank(line[k]))
            ++k;
        const size_t start = k;
        while (k < line.size() && !blank(line[k]))
            ++k;
        const std::string_view token = line.substr(start, k - start);
        if (!page_sentence(token)) continue;
        const std::string_view id = token.substr(0, 6);
        const auto known = std::find_if(counts_.begin(), counts_.end(),
                                        [&](const Count& c) { return c.id == id; });
        if (known != counts_.end())
            ++known->n;
        else
            counts_.push_back(Count{std::string(id), 1});
    }
}

std::string TalkerTally::explanation(const std::optional<std::string>& build_options) const {
    if (build_options && build_options->find("talkers=any") != std::string::npos) return "";
    std::string unseen;
    for (const std::string_view type : page_types) {
        for (const Count& c : counts_) {
            if (c.id.compare(1, 2, "GP") == 0 || c.id.compare(3, 3, type) != 0) continue;
            if (!unseen.empty()) unseen += ", ";
            unseen += std::to_string(c.n) + " " + c.id;
        }
    }
    if (unseen.empty()) return "";
    return unseen +
           " read and not shown: this image shows talkers=GP; build it with GPS_TALKERS=any "
           "(README: Choosing the build options)";
}

} // namespace sim
