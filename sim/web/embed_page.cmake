# Writes OUTPUT, a C++ file holding the page's files as string literals, so that the server
# needs no files at run time. Run by the build whenever a file under page/ changes.
set(entries "")
set(literals "")
set(index 0)
foreach(spec IN LISTS ASSETS)
  string(REPLACE "|" ";" parts "${spec}")
  list(GET parts 0 file)
  list(GET parts 1 url)
  list(GET parts 2 type)
  file(READ ${PAGE_DIR}/${file} body)
  string(FIND "${body}" ")PAGE\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} contains the literal's end marker )PAGE\"")
  endif()
  string(APPEND literals "constexpr char kAsset${index}[] = R\"PAGE(${body})PAGE\";\n")
  string(APPEND entries "    {\"${url}\", \"${type}; charset=utf-8\", {kAsset${index}, sizeof kAsset${index} - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from sim/web/page/ by embed_page.cmake; edit those files instead.
#include \"sim/web/page_assets.h\"

namespace sim::web {
namespace {
${literals}
constexpr PageAsset kAssets[] = {
${entries}};
} // namespace

std::span<const PageAsset> page_assets() { return kAssets; }

} // namespace sim::web
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
