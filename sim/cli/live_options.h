// The command-line options of a run that people watch or feed as it goes: live serial lines,
// pacing to the wall clock, the window and terminal views, periodic PNGs and the end-of-run
// text check.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace sim {

// --png-every: the shortest period (emulated time) and the files a run writes unless told.
inline constexpr double min_png_period_s = 0.001;
inline constexpr unsigned default_png_limit = 100'000;
inline constexpr unsigned max_png_limit = 100'000'000;

struct LiveOptions {
    std::optional<double> speed; // emulated seconds per wall second; none: flat out
    bool window = false;
    int scale = 2;
    bool terminal = false;                                   // --live
    std::optional<std::pair<double, std::string>> png_every; // period, directory
    unsigned png_limit = default_png_limit;
    std::optional<std::string> expect_text;
    bool pty = false;                  // USART0 on a new pseudo-terminal
    std::optional<std::string> usart1; // a live line for USART1
    std::optional<std::string> dbgu;   // a live line for the DBGU (the boot monitor's)
    std::optional<int> serve;          // the web page's port (0: any free one)
    std::string serve_host = "127.0.0.1";
    std::function<bool()> seconds_given;    // whether --seconds was on the command line
    std::function<bool()> serve_host_given; // whether --serve-host was
};

// Registers the options above on app (after --seconds, whose count it reads).
void add_live_options(CLI::App& app, LiveOptions& options);

} // namespace sim
