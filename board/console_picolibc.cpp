// Binds picolibc's standard streams and its exit hook to the console stream on the board.
// Nothing here asks a host debugger for anything: no semihosting, no heap.
#include "board/console_stream.h"

#include <stdio.h>
#include <unistd.h>

namespace {

int put(char ch, FILE*) {
    return console_put(static_cast<unsigned char>(ch));
}
int get(FILE*) {
    return console_get();
}

// One unbuffered stream for reading and writing: picolibc calls put and get per character.
// Neither ever fails or reports end of file, so the stream's error and end-of-file flags stay
// clear and ferror() reads 0 for it. The library's own messages (assert, abort) go to
// stderr, which is this same stream.
FILE console = FDEV_SETUP_STREAM(put, get, nullptr, _FDEV_SETUP_RW);

} // namespace

FILE* const stdin = &console;
FILE* const stdout = &console;
FILE* const stderr = &console;

// Where exit() and abort() end: there is nothing to return to, so the processor stays here
// until the next reset.
extern "C" void _exit(int return_code) {
    (void)return_code;
    for (;;) {
    }
}
