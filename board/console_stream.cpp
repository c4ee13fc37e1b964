// The console stream's character behaviour on top of the serial module.
#include "board/console_stream.h"

#include "board/x-usart.h"

int console_get() {
    const int ch = getkey();
    return ch == CR ? 0x0A : ch;
}

int console_put(int ch) {
    return sendchar(ch);
}
