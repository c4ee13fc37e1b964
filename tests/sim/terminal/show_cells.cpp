// Shows two known screens in the terminal view, one after the other, as a run would, then
// waits for a line on standard input, ends the view and prints "ended". The tmux tests read
// the pane at each step.
#include "sim/terminal/terminal_screen.h"

#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint16_t black = 0x0000, cyan = 0x07FF, yellow = 0xFFE0, blue = 0x001F;

// 20 rows of 30 cells in fg on bg, row 8 in cyan.
sim::TextGrid grid(std::vector<std::string> lines, uint16_t fg, uint16_t bg) {
    lines.resize(20);
    sim::TextGrid g;
    for (size_t r = 0; r < lines.size(); ++r) {
        lines[r].resize(30, ' ');
        std::vector<sim::TextCell> row;
        for (char c : lines[r])
            row.push_back({c, r == 8 ? cyan : fg, bg});
        g.push_back(row);
    }
    return g;
}

} // namespace

int main() {
    const sim::TextGrid first = grid(std::vector<std::string>(20, "### old ###"), yellow, black);
    std::vector<std::string> lines(20);
    lines[0] = " 0: 0:29";
    lines[8] = "Latitude Degree : N  35";
    lines[19] = "last row \x80";
    const sim::TextGrid last = grid(lines, yellow, blue);
    try {
        const sim::TextGrid* shown = &first;
        sim::TerminalScreen view(STDOUT_FILENO, [&] { return *shown; });
        view.update(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        shown = &last;
        view.update(2.5);
        std::string line;
        std::getline(std::cin, line);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "ended" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}
