// Xlib calls for the window tests.
#include "x_client.h"

#include <X11/Xlib.h>
#include <memory>

namespace sim::testing {

namespace {

using Connection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

Connection connect() {
    return Connection(XOpenDisplay(nullptr), XCloseDisplay);
}

// A window can go between the listing of the root's children and the question of its name
// (SDL opens and closes a small probe window as it starts): Xlib's default handler would end
// the test on that BadWindow, so the question is asked under a handler that lets it pass.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

std::string name_of(Display* d, Window w) {
    char* name = nullptr;
    XErrorHandler before = XSetErrorHandler(ignore_error);
    const Status fetched = XFetchName(d, w, &name);
    XSync(d, False);
    XSetErrorHandler(before);
    if (!fetched || !name) return "";
    std::string s = name;
    XFree(name);
    return s;
}

} // namespace

unsigned long find_window(const std::string& prefix, std::string* title) {
    const Connection x = connect();
    if (!x) return 0;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    XQueryTree(x.get(), DefaultRootWindow(x.get()), &root, &parent, &children, &n);
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i)
        if (const std::string s = name_of(x.get(), children[i]); s.rfind(prefix, 0) == 0) {
            found = children[i];
            *title = s;
        }
    if (children) XFree(children);
    return found;
}

bool request_close(unsigned long window) {
    const Connection x = connect();
    if (!x) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x.get(), window, False, NoEventMask, &e) != 0;
    XSync(x.get(), False);
    return sent;
}

} // namespace sim::testing
