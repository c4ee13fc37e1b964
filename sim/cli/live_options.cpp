// The live options' names, help texts and checks.
#include "sim/cli/live_options.h"

#include "sim/cli/run_checks.h"
#include "sim/live/pacer.h"
#include "sim/window/screen_window.h"

namespace sim {

void add_live_options(CLI::App& app, LiveOptions& o) {
    app.add_option("--speed", o.speed,
                   "emulated seconds per wall second (1: real time); default: as fast as the "
                   "host can, or real time with a live line or the window")
        ->check(number_in(Pacer::min_speed, Pacer::max_speed));
    app.add_flag("--pty", o.pty,
                 "put USART0 on a new pseudo-terminal (its path is printed): RXD0 in, TXD0 out");
    app.add_option("--usart1", o.usart1,
                   "a live line for USART1: -, tcp:HOST:PORT, a serial device, or pty");
    app.add_option("--dbgu", o.dbgu,
                   "a live line for the DBGU, where the boot ROM's monitor answers a programmer "
                   "(bossac) at 115200 baud: -, tcp:HOST:PORT, a serial device, or pty");
    app.add_flag("--window", o.window, "show the LCD in a window as the firmware draws it");
    app.add_option("--scale", o.scale, "the window's pixels per LCD pixel")
        ->check(CLI::Range(1, ScreenWindow::max_scale))
        ->capture_default_str();
    app.add_flag("--live", o.terminal,
                 "show the screen's text rows in colour in the terminal as the run goes");
    app.add_option("--png-every", o.png_every,
                   "write DIR/screen-00001.png, -00002 ... every S emulated seconds (S >= 0.001)")
        ->type_name("S DIR")
        ->check(number_in(min_png_period_s, max_seconds, "of seconds").application_index(0));
    app.add_option("--png-limit", o.png_limit, "the most files --png-every writes in one run")
        ->check(CLI::Range(1u, max_png_limit))
        ->capture_default_str();
    app.add_option("--expect-text", o.expect_text,
                   "at the end, compare the 20 text rows with FILE; exit 3 on a difference");
    app.add_option("--serve", o.serve,
                   "serve the board to browsers on PORT (0: any free port; the address is printed)")
        ->check(CLI::Range(0, 65535));
    const CLI::Option* host =
        app.add_option("--serve-host", o.serve_host,
                       "the address --serve listens on; one off this machine lets others watch "
                       "and drive the run")
            ->capture_default_str();
    const CLI::Option* seconds = app.get_option("--seconds");
    o.seconds_given = [seconds] { return seconds->count() > 0; };
    o.serve_host_given = [host] { return host->count() > 0; };
}

} // namespace sim
