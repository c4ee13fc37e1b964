// One debugging session: the packets GDB sends, answered from the DebugTarget. The shape is
// one switch over the command letter; framing is in rsp_codec, breakpoints in stop_points.
#include "sim/gdb/gdb_server.h"

#include "sim/gdb/rsp_codec.h"
#include "sim/gdb/target_description.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::gdb {
namespace {

constexpr std::string_view supported =
    "PacketSize=4000;qXfer:features:read+;QStartNoAckMode+;vContSupported+";
// Most memory bytes in one m reply: two hex digits each, and room for the framing.
constexpr uint32_t max_read = (packet_size - 16) / 2;
// While the target runs, the socket is looked at this often for a Ctrl-C.
constexpr auto interrupt_poll = std::chrono::milliseconds(2);
// While it is halted, the session waits this long for a packet before it looks for a second
// debugger to refuse.
constexpr int refusal_poll_ms = 50;
constexpr std::string_view refusal = "the board has a debugger already; detach it first";
// At most this many refusals wait on their clients at once; a connection beyond them is closed
// unanswered.
constexpr size_t max_refusals = 32;
// ARM code is whole words: a breakpoint anywhere else marks no instruction's start.
constexpr uint32_t instruction_size = 4;

// Signal numbers of GDB's stop replies.
constexpr int sigint = 2;
constexpr int sigtrap = 5;
constexpr int sigsegv = 11;

// An error reply with the reason, which GDB shows in its message ("E." and the text).
std::string refusal_reply(std::string_view why) {
    return "E." + std::string(why);
}

std::string hex2(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

std::string hex_number(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

// "addr,length" as in m, M, X and qXfer.
std::optional<std::pair<uint32_t, uint32_t>> address_and_length(std::string_view text) {
    const auto fields = split(text, ',');
    if (fields.size() != 2) return std::nullopt;
    const auto address = parse_number(fields[0]);
    const auto length = parse_number(fields[1]);
    if (!address || !length) return std::nullopt;
    return std::pair{*address, *length};
}

// GDB's register numbers (p, P) to the target's: r0-r15 as they are, CPSR as 25.
std::optional<int> target_register(std::string_view hex) {
    const auto n = parse_number(hex);
    if (!n) return std::nullopt;
    if (*n < 16) return static_cast<int>(*n);
    if (*n == cpsr_gdb_number) return DebugTarget::cpsr;
    return std::nullopt;
}

// A second debugger while one is served: its first packet gets an error reply with the reason,
// which GDB shows as it gives up (a client silent for a second gets it all the same), and the
// connection ends. What the client still sends is read, so that it is not reset before it has
// read the reply.
void refuse(Connection connection) {
    using std::chrono::steady_clock;
    std::string input;
    const auto give_up = steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const auto incoming = take_incoming(input);
        if (incoming && incoming->kind == Incoming::Kind::packet) break;
        if (incoming) continue;
        if (steady_clock::now() >= give_up || !connection.receive(input, refusal_poll_ms)) break;
    }
    if (!connection.send("+" + frame(refusal_reply(refusal)))) return;
    connection.end_sending();
    const auto drained = steady_clock::now() + std::chrono::milliseconds(200);
    for (input.clear(); steady_clock::now() < drained && connection.receive(input, 20);)
        input.clear();
}

class Session {
  public:
    Session(Connection& connection, DebugTarget& target, Listener& listener,
            std::vector<std::future<void>>& refusals, std::ostream& log)
        : connection_(connection), target_(target), listener_(listener), refusals_(refusals),
          log_(log) {}

    SessionEnd run();

  private:
    void dispatch(std::string_view packet);
    std::string read_registers();
    std::string write_registers(std::string_view hex);
    std::string read_register(std::string_view args);
    std::string write_register(std::string_view args);
    std::string read_memory(std::string_view args);
    std::string write_memory(std::string_view args, bool binary);
    std::string stop_point(bool insert, std::string_view args);
    std::string query(std::string_view packet);
    std::string features(std::string_view args);
    std::string monitor(std::string_view hex_command);
    void verbose_continue(std::string_view actions);
    void continue_at(std::string_view address, bool step);
    void run_target(bool step);
    std::string stop_reply(const StopReason& stop);
    bool interrupt_requested();
    void refuse_others();
    void send(std::string_view payload);

    Connection& connection_;
    DebugTarget& target_;
    Listener& listener_;
    std::vector<std::future<void>>& refusals_;
    std::ostream& log_;
    StopPoints points_;
    std::string input_;
    std::string last_sent_;
    std::string last_stop_ = "S05";
    bool no_ack_ = false;
    bool peer_gone_ = false;
    std::optional<SessionEnd> end_;
    std::chrono::steady_clock::time_point next_poll_{};
};

SessionEnd Session::run() {
    while (!end_) {
        auto incoming = take_incoming(input_);
        if (!incoming) {
            if (!connection_.receive(input_, refusal_poll_ms)) end_ = SessionEnd::disconnected;
            refuse_others();
            if (!end_ && input_.empty() && !target_.attend_halted()) end_ = SessionEnd::run_ended;
            continue;
        }
        switch (incoming->kind) {
        case Incoming::Kind::packet:
            if (!no_ack_) connection_.send("+");
            dispatch(incoming->payload);
            break;
        case Incoming::Kind::bad_checksum:
            if (!no_ack_) connection_.send("-");
            break;
        case Incoming::Kind::nack:
            if (!no_ack_ && !last_sent_.empty()) connection_.send(last_sent_);
            break;
        case Incoming::Kind::interrupt:
            break; // the target is already halted
        }
        if (peer_gone_) end_ = SessionEnd::disconnected;
    }
    return *end_;
}

void Session::dispatch(std::string_view packet) {
    if (packet.empty()) return send("");
    const std::string_view args = packet.substr(1);
    switch (packet[0]) {
    case '?':
        return send(last_stop_);
    case 'g':
        return send(read_registers());
    case 'G':
        return send(write_registers(args));
    case 'p':
        return send(read_register(args));
    case 'P':
        return send(write_register(args));
    case 'm':
        return send(read_memory(args));
    case 'M':
        return send(write_memory(args, false));
    case 'X':
        return send(write_memory(args, true));
    case 'c':
        return continue_at(args, false);
    case 's':
        return continue_at(args, true);
    case 'C': // continue or step with a signal: the board has none to deliver, so it is dropped
    case 'S': {
        const auto semicolon = args.find(';');
        return continue_at(semicolon == std::string_view::npos ? "" : args.substr(semicolon + 1),
                           packet[0] == 'S');
    }
    case 'Z':
        return send(stop_point(true, args));
    case 'z':
        return send(stop_point(false, args));
    case 'D':
        send("OK");
        end_ = SessionEnd::detached;
        return;
    case 'k':
        end_ = SessionEnd::killed;
        return; // no reply to k
    case 'H':
        return send("OK"); // one thread only
    case 'q':
        return send(query(packet));
    case 'Q':
        if (packet == "QStartNoAckMode") {
            send("OK"); // still acknowledged; the next packets are not
            no_ack_ = true;
            return;
        }
        return send("");
    case 'v':
        if (packet == "vCont?") return send("vCont;c;C;s;S");
        if (packet.starts_with("vCont;")) return verbose_continue(packet.substr(6));
        if (packet.starts_with("vKill")) {
            send("OK");
            end_ = SessionEnd::killed;
            return;
        }
        return send("");
    default:
        return send(""); // not supported
    }
}

std::string Session::read_registers() {
    std::string hex;
    for (int n = 0; n < DebugTarget::register_count; ++n)
        hex += le32_hex(target_.read_register(n));
    return hex;
}

std::string Session::write_registers(std::string_view hex) {
    if (hex.size() != DebugTarget::register_count * 8) return "E01";
    std::vector<uint32_t> values;
    for (int n = 0; n < DebugTarget::register_count; ++n) {
        const auto value = le32_from_hex(hex.substr(n * 8, 8));
        if (!value) return "E01";
        if (std::string why = target_.register_refusal(n, *value); !why.empty())
            return refusal_reply(why);
        values.push_back(*value);
    }
    for (int n = 0; n < DebugTarget::register_count; ++n)
        target_.write_register(n, values[n]);
    return "OK";
}

std::string Session::read_register(std::string_view args) {
    const auto n = target_register(args);
    return n ? le32_hex(target_.read_register(*n)) : "E01";
}

std::string Session::write_register(std::string_view args) {
    const auto fields = split(args, '=');
    if (fields.size() != 2) return "E01";
    const auto n = target_register(fields[0]);
    const auto value = le32_from_hex(fields[1]);
    if (!n || !value) return "E01";
    if (std::string why = target_.register_refusal(*n, *value); !why.empty())
        return refusal_reply(why);
    target_.write_register(*n, *value);
    return "OK";
}

std::string Session::read_memory(std::string_view args) {
    const auto range = address_and_length(args);
    if (!range) return "E01";
    std::vector<uint8_t> bytes(std::min(range->second, max_read));
    if (!target_.read_memory(range->first, bytes)) return "E01";
    return to_hex(bytes);
}

std::string Session::write_memory(std::string_view args, bool binary) {
    const auto colon = args.find(':');
    if (colon == std::string_view::npos) return "E01";
    const auto range = address_and_length(args.substr(0, colon));
    if (!range) return "E01";
    std::vector<uint8_t> bytes;
    if (binary) {
        const std::string data = unescape(args.substr(colon + 1));
        bytes.assign(data.begin(), data.end());
    } else {
        auto decoded = from_hex(args.substr(colon + 1));
        if (!decoded) return "E01";
        bytes = std::move(*decoded);
    }
    if (bytes.size() != range->second) return "E01";
    if (!bytes.empty() && !target_.write_memory(range->first, bytes)) return "E01";
    return "OK";
}

std::string Session::stop_point(bool insert, std::string_view args) {
    // type,addr,kind[;conditions]: conditions are not evaluated here, GDB then does it.
    const auto fields = split(args.substr(0, args.find(';')), ',');
    if (fields.size() != 3) return "E01";
    const auto type = parse_number(fields[0]);
    const auto address = parse_number(fields[1]);
    const auto length = parse_number(fields[2]);
    if (!type || !address || !length) return "E01";
    bool done;
    switch (*type) {
    case 0: // software breakpoint
    case 1: // hardware breakpoint: the same on a simulator
        // Refused as a probe's server refuses it: the core never fetches from inside a word,
        // so a run would never stop there. GDB says it cannot insert the breakpoint and
        // aborts the command; the reason goes to the board's log as well.
        if (insert && *address % instruction_size != 0) {
            const std::string why = "no instruction starts at 0x" + hex_number(*address) +
                                    " (ARM instructions are whole words)";
            log_ << "gdb: breakpoint refused: " << why << std::endl;
            return refusal_reply(why);
        }
        done = insert ? points_.add_breakpoint(*address) : points_.remove_breakpoint(*address);
        break;
    case 2:
    case 3:
    case 4: {
        constexpr Access kinds[] = {Access::write, Access::read, Access::access};
        const Watch watch{*address, *length, kinds[*type - 2]};
        done = insert ? points_.add_watch(watch) : points_.remove_watch(watch);
        break;
    }
    default:
        return ""; // not supported
    }
    return done ? "OK" : "E02";
}

std::string Session::query(std::string_view packet) {
    if (packet.starts_with("qSupported")) return std::string(supported);
    if (packet == "qAttached") return "1"; // a running board: detaching leaves it running
    if (packet.starts_with("qXfer:features:read:")) return features(packet.substr(20));
    if (packet.starts_with("qRcmd,")) return monitor(packet.substr(6));
    return "";
}

std::string Session::features(std::string_view args) {
    const auto colon = args.find(':');
    if (colon == std::string_view::npos) return "E01";
    if (args.substr(0, colon) != "target.xml") return "E00";
    const auto range = address_and_length(args.substr(colon + 1));
    if (!range) return "E01";
    if (range->first >= target_xml.size()) return "l";
    const auto chunk = target_xml.substr(range->first, std::min(range->second, max_read));
    const bool last = range->first + chunk.size() >= target_xml.size();
    return (last ? "l" : "m") + std::string(chunk);
}

std::string Session::monitor(std::string_view hex_command) {
    const auto bytes = from_hex(hex_command);
    if (!bytes) return "E01";
    const std::string command(bytes->begin(), bytes->end());
    std::string text;
    if (command == "reset halt" || command == "reset") {
        target_.reset_halt();
        last_stop_ = "S05";
        char line[96];
        std::snprintf(line, sizeof line, "reset, halted at pc 0x%08x\n", target_.read_register(15));
        text = line;
    } else if (command == "cycles") {
        char line[96];
        std::snprintf(line, sizeof line, "%llu cycles, %.6f s emulated\n",
                      static_cast<unsigned long long>(target_.cycles()), target_.seconds());
        text = line;
    } else if (command == "event") {
        const std::string next = target_.next_event();
        text = next.empty() ? "no event pending\n" : "next event: " + next + "\n";
    } else {
        text = "monitor commands: reset halt, cycles, event\n";
    }
    send("O" + to_hex(text));
    return "OK";
}

void Session::verbose_continue(std::string_view actions) {
    // All-stop with one thread: the first action decides ("c", "s:1", "s:1;c").
    const char action = actions.empty() ? '\0' : actions[0];
    if (action == 'c' || action == 'C') return run_target(false);
    if (action == 's' || action == 'S') return run_target(true);
    send("E01");
}

void Session::continue_at(std::string_view address, bool step) {
    if (!address.empty()) {
        const auto pc = parse_number(address);
        if (!pc) return send("E01");
        target_.write_register(15, *pc);
    }
    run_target(step);
}

void Session::run_target(bool step) {
    const StopReason stop = step
                                ? target_.step(points_)
                                : target_.resume(points_, [this] { return interrupt_requested(); });
    if (peer_gone_) return;
    if (stop.kind == StopKind::fault) send("O" + to_hex(stop.message + "\n"));
    last_stop_ = stop_reply(stop);
    send(last_stop_);
}

std::string Session::stop_reply(const StopReason& stop) {
    switch (stop.kind) {
    case StopKind::breakpoint:
    case StopKind::step:
        return "T" + hex2(sigtrap);
    case StopKind::watchpoint: {
        constexpr const char* names[] = {"watch", "rwatch", "awatch"};
        return "T" + hex2(sigtrap) + names[static_cast<int>(stop.access)] + ":" +
               hex_number(stop.address) + ";";
    }
    case StopKind::interrupted:
        return "T" + hex2(sigint);
    case StopKind::exited:
        return "W" + hex2(static_cast<unsigned>(stop.exit_code));
    case StopKind::fault:
        return "T" + hex2(sigsegv);
    }
    return "T" + hex2(sigtrap);
}

bool Session::interrupt_requested() {
    // Called between slices of a running target; a poll() each time would cost more than the
    // slices, so the socket is looked at only every few milliseconds.
    const auto now = std::chrono::steady_clock::now();
    if (now < next_poll_) return false;
    next_poll_ = now + interrupt_poll;
    refuse_others();
    if (!connection_.receive(input_, 0)) {
        peer_gone_ = true;
        return true;
    }
    const auto at = input_.find('\x03');
    if (at == std::string::npos) return false;
    input_.erase(0, at + 1);
    return true;
}

void Session::refuse_others() {
    std::erase_if(refusals_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    while (listener_.pending(0)) {
        Connection newcomer = listener_.accept();
        log_ << "gdb: refused a second debugger: " << refusal << std::endl;
        if (refusals_.size() < max_refusals)
            refusals_.push_back(std::async(std::launch::async, refuse, std::move(newcomer)));
    }
}

void Session::send(std::string_view payload) {
    last_sent_ = frame(payload);
    if (!connection_.send(last_sent_)) peer_gone_ = true;
}

} // namespace

GdbServer::GdbServer(uint16_t port) : listener_(port) {}

SessionEnd GdbServer::serve(DebugTarget& target, std::ostream& log) {
    // A debugger already knocking is simply connected: no word of waiting for it.
    if (!listener_.pending(0)) {
        log << "gdb: waiting for the debugger on 127.0.0.1:" << port() << std::endl;
        while (!listener_.pending(refusal_poll_ms))
            if (!target.attend_halted()) return SessionEnd::run_ended;
    }
    Connection connection = listener_.accept();
    log << "gdb: debugger connected" << std::endl;
    const SessionEnd end = Session(connection, target, listener_, refusals_, log).run();
    switch (end) {
    case SessionEnd::detached:
        log << "gdb: debugger detached" << std::endl;
        break;
    case SessionEnd::killed:
        log << "gdb: the debugger ended the run" << std::endl;
        break;
    case SessionEnd::disconnected:
        log << "gdb: connection to the debugger lost" << std::endl;
        break;
    case SessionEnd::run_ended:
        log << "gdb: the run has ended; the debugger is let go" << std::endl;
        break;
    }
    return end;
}

} // namespace sim::gdb
