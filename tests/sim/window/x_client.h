// The X side of the window tests, kept out of the test sources (Xlib's macros clash with
// GoogleTest's): find a top-level window by title, ask it to close as a window manager does.
#pragma once

#include <string>

namespace sim::testing {

// The first top-level window on $DISPLAY whose title starts with prefix (0 when none);
// its full title in *title.
unsigned long find_window(const std::string& prefix, std::string* title);
// Sends WM_PROTOCOLS / WM_DELETE_WINDOW, what the close button makes a window manager send.
bool request_close(unsigned long window);

} // namespace sim::testing
