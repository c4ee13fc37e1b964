// The window, terminal and PNG views of a live run.
#include "sim/cli/views.h"

#include "sim/screen/png_writer.h"

#include <cstdio>
#include <filesystem>

namespace sim {

namespace {

TextGrid text_grid(const std::vector<std::vector<Cell>>& cells) {
    TextGrid grid;
    for (const auto& row : cells) {
        std::vector<TextCell>& out = grid.emplace_back();
        for (const Cell& c : row)
            out.push_back({c.code, c.foreground, c.background});
    }
    return grid;
}

} // namespace

WindowView::WindowView(int scale, const Machine& machine, bool watched)
    : window_(scale, [&machine] { return machine.glass(); }), watched_(watched) {}

void WindowView::on_frame(const Machine& machine) {
    window_.service(machine.seconds());
}

void WindowView::on_end(const Machine& machine) {
    window_.show_final(machine.seconds());
}

TerminalView::TerminalView(int fd, const Machine& machine)
    : screen_(fd, [&machine] { return text_grid(machine.screen_cells()); }) {}

void TerminalView::on_frame(const Machine& machine) {
    screen_.update(machine.seconds());
}

void TerminalView::on_end(const Machine& machine) {
    screen_.finish(machine.seconds());
}

PngEveryView::PngEveryView(double period, std::string directory, unsigned limit,
                           std::function<bool()> stopping)
    : period_(period), directory_(std::move(directory)), limit_(limit),
      stopping_(std::move(stopping)) {
    std::filesystem::create_directories(directory_);
}

void PngEveryView::on_progress(const Machine& machine) {
    while (next_due() <= machine.seconds() + 1e-9 && !stopping_()) {
        ++count_;
        char name[32];
        std::snprintf(name, sizeof name, "screen-%05u.png", count_);
        write_png((std::filesystem::path(directory_) / name).string(), machine.frame());
    }
}

void PngEveryView::on_end(const Machine&) {
    if (count_ >= limit_)
        std::fprintf(stderr, "gps-display-sim: --png-every: stopped at %u files (--png-limit)\n",
                     limit_);
}

} // namespace sim
