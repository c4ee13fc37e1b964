// Host build: glibc's standard input reads the console stream, so the firmware's formatted
// input (scanf on stdin) takes its characters from the USART behind the register seam.
//
// Installed by a constructor in every host program that links the board module, before any
// test runs. The stream hands glibc one character per read, however much glibc asks for, so
// it never takes a byte from the USART that formatted input has not asked for. Standard output
// stays glibc's own: in a test program it carries the test report, and the firmware writes nothing
// to the console stream.
#include "board/console_stream.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

namespace {

ssize_t read_console(void*, char* buffer, size_t size) {
    if (size == 0) return 0;
    buffer[0] = static_cast<char>(console_get());
    return 1;
}

[[gnu::constructor]] void install_console_input() {
    const cookie_io_functions_t functions{read_console, nullptr, nullptr, nullptr};
    FILE* console = fopencookie(nullptr, "r", functions);
    if (console == nullptr) {
        perror("console stream");
        abort();
    }
    stdin = console;
}

} // namespace
