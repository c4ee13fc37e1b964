// Fuzz entry point: the fuzzer's bytes are what a debugger sends to the virtual board's GDB
// server over a loopback connection, with the real firmware on a fresh board: the packet
// decoder, the session's replies and the board under them (register and memory writes, runs,
// steps, breakpoints, watchpoints, resets), judged by the sanitizers. A detach follows the
// bytes, after enough framing to end whatever packet they leave open, so that the session
// ends once they are read.
#include "sim/gdb/gdb_server.h"
#include "sim/machine/gdb_target.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <sstream>
#include <string>
#include <thread>

namespace {

// Emulated time the whole session may run the board: a few slices of the debugger's.
constexpr double run_seconds = 0.002;
// Ends a packet cut off anywhere (its checksum, then stray bytes), then detaches.
constexpr char detach[] = "#00#00$D#44";

const sim::ElfImage& firmware() {
    static const sim::ElfImage image = sim::ElfImage::load(GPS_FUZZ_FIRMWARE_ELF);
    return image;
}

sim::gdb::Connection connect_to(uint16_t port) {
    sim::gdb::Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        perror("fuzz: connect to the GDB server");
        abort();
    }
    return sim::gdb::Connection(std::move(socket));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Machine machine(firmware());
    sim::GdbTarget target(machine, run_seconds);
    // One listener for the whole fuzzing run, served afresh for each input: a listener an input
    // would take two loopback ports an execution, whose closed connections wait out TIME_WAIT
    // and use up the ephemeral range within a minute at this rate.
    static sim::gdb::GdbServer server(0);
    const std::string bytes = std::string(reinterpret_cast<const char*>(data), size) + detach;
    // The debugger sends everything, then reads the replies until the server closes.
    std::thread debugger([&] {
        sim::gdb::Connection connection = connect_to(server.port());
        connection.send(bytes);
        for (std::string replies; connection.receive(replies, -1);)
            replies.clear();
    });
    std::ostringstream log;
    server.serve(target, log);
    debugger.join();
    return 0;
}
