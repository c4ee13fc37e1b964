// The page's files (HTML, CSS, JavaScript), compiled into the program from sim/web/page/.
#pragma once

#include <span>
#include <string_view>

namespace sim::web {

struct PageAsset {
    std::string_view path; // where the server answers with it
    std::string_view content_type;
    std::string_view body;
};

std::span<const PageAsset> page_assets();

} // namespace sim::web
