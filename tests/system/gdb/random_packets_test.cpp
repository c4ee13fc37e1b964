// Seeded random packets of every kind the server knows, well formed and not, sent to the real
// firmware on the virtual board through the GDB server: register writes (CPSRs with any mode
// field, in User mode and others), memory writes into code, RAM and peripherals, breakpoints
// and watchpoints anywhere, runs, steps, resets and monitor commands. Every packet must get its
// reply and the board must stay served; the suite's sanitizer build runs it too.
#include "tests/sim/gdb/raw_client.h"
#include "tests/sim/gdb/served_target.h"
#include "tests/system/support/system_test.h"

#include "sim/machine/gdb_target.h"

#include <functional>
#include <random>

namespace {

using sim::gdb::to_hex;

class PacketMaker {
  public:
    explicit PacketMaker(uint32_t seed) : rng_(seed) {}

    std::string next() {
        const auto& make = kinds_[pick(kinds_.size())];
        return make(*this);
    }

  private:
    using Kind = std::function<std::string(PacketMaker&)>;

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    uint32_t word() { return static_cast<uint32_t>(rng_()); }
    std::string hex(uint32_t value) {
        char text[9];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }
    std::string le32(uint32_t value) { return sim::gdb::le32_hex(value); }
    // Flash (either view), RAM, the peripherals, or anywhere.
    uint32_t address() {
        constexpr uint32_t bases[] = {0x100000, 0, 0x200000, 0xFFFFF000};
        if (pick(5) == 0) return word();
        const uint32_t base = bases[pick(4)];
        return base + word() % (base == 0xFFFFF000 ? 0x1000 : 0x10000);
    }
    uint32_t length() { return pick(8) == 0 ? word() : static_cast<uint32_t>(pick(64)); }
    // A CPSR with any mode field, the core's modes more often than not.
    uint32_t cpsr() {
        constexpr uint32_t modes[] = {0x10, 0x11, 0x12, 0x13, 0x17, 0x1B, 0x1F};
        const uint32_t mode = pick(2) == 0 ? modes[pick(7)] : word() & 0x1F;
        return (word() & 0xF00000C0) | (pick(8) == 0 ? 0x20 : 0) | mode;
    }
    std::string bytes(uint32_t n) {
        std::string b;
        for (uint32_t k = 0; k < n; ++k)
            b += static_cast<char>(word());
        return b;
    }
    std::string registers() {
        std::string g;
        for (int n = 0; n < 16; ++n)
            g += le32(pick(2) == 0 ? word() : address());
        return g + le32(cpsr());
    }

    std::mt19937 rng_;
    const std::vector<Kind> kinds_ = {
        [](PacketMaker&) { return std::string("?"); },
        [](PacketMaker&) { return std::string("g"); },
        [](PacketMaker& p) { return "G" + p.registers(); },
        [](PacketMaker& p) { return "p" + p.hex(static_cast<uint32_t>(p.pick(0x1C))); },
        [](PacketMaker& p) {
            const uint32_t n = static_cast<uint32_t>(p.pick(17));
            return "P" + p.hex(n == 16 ? 0x19 : n) + "=" + p.le32(n == 16 ? p.cpsr() : p.word());
        },
        [](PacketMaker& p) { return "P19=" + p.le32(p.cpsr()); },
        [](PacketMaker& p) { return "m" + p.hex(p.address()) + "," + p.hex(p.length()); },
        [](PacketMaker& p) {
            const uint32_t n = static_cast<uint32_t>(p.pick(16));
            return "M" + p.hex(p.address()) + "," + p.hex(n) + ":" + to_hex(p.bytes(n));
        },
        [](PacketMaker& p) {
            const uint32_t n = static_cast<uint32_t>(p.pick(16));
            return "X" + p.hex(p.address()) + "," + p.hex(n) + ":" + sim::gdb::escape(p.bytes(n));
        },
        [](PacketMaker& p) {
            constexpr const char* runs[] = {"c", "s", "C05", "S05", "vCont;c", "vCont;s:1;c"};
            return std::string(runs[p.pick(6)]);
        },
        [](PacketMaker& p) { return "s" + p.hex(p.address()); },
        [](PacketMaker& p) {
            return std::string(p.pick(2) == 0 ? "Z" : "z") +
                   p.hex(static_cast<uint32_t>(p.pick(6))) + "," + p.hex(p.address()) + "," +
                   p.hex(p.length());
        },
        [](PacketMaker& p) {
            constexpr const char* commands[] = {"reset halt", "cycles", "event", "help", ""};
            return "qRcmd," + to_hex(std::string(commands[p.pick(5)]));
        },
        [](PacketMaker& p) {
            constexpr const char* others[] = {
                "qSupported:swbreak+", "qAttached",       "Hg0",      "Hc-1", "vCont?", "qC",
                "QStartNoAckMode",     "vMustReplyEmpty", "qTStatus", ""};
            return std::string(others[p.pick(10)]);
        },
        [](PacketMaker& p) {
            return "qXfer:features:read:target.xml:" + p.hex(p.length()) + "," + p.hex(p.length());
        },
        [](PacketMaker& p) { // anything printable, framed, but a detach or a kill
            std::string text;
            for (size_t k = p.pick(24); k > 0; --k)
                text += static_cast<char>(' ' + p.pick(95));
            if (!text.empty() && (text[0] == 'D' || text[0] == 'k')) text[0] = '!';
            return sim::gdb::escape(text);
        },
    };
};

// A reply's payload, past the console output ("O" and hex) that may come before it.
std::string final_reply(sim::gdb::RawClient& gdb) {
    std::string reply = gdb.reply();
    while (reply.size() > 1 && reply[0] == 'O' && reply != "OK")
        reply = gdb.reply();
    return reply;
}

TEST(RandomPackets, EachGetsItsReplyAndTheBoardStaysServed) {
    SKIP_WITHOUT_FIRMWARE();
    constexpr int packets = 20000;
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::GdbTarget target(machine, 4);
    sim::gdb::ServedTarget served(target);
    sim::gdb::RawClient gdb(served.port());
    // Halted first in the firmware's main loop, in User mode.
    char at[32];
    std::snprintf(at, sizeof at, "Z0,%x,4", machine.symbol("show_time()"));
    ASSERT_EQ(gdb.exchange(at), "OK");
    ASSERT_EQ(gdb.exchange("c"), "T05");
    ASSERT_EQ(gdb.exchange(std::string("z") + (at + 1)), "OK");
    ASSERT_EQ(gdb.exchange("p19").substr(0, 2), "10"); // User mode
    for (const uint32_t seed : {1u, 2u}) {
        PacketMaker maker(seed);
        for (int k = 0; k < packets / 2; ++k) {
            const std::string packet = maker.next();
            char sum[3];
            std::snprintf(sum, sizeof sum, "%02x", sim::gdb::checksum(packet));
            gdb.send_bytes("$" + packet + "#" + sum);
            const std::string reply = final_reply(gdb);
            ASSERT_NE(reply, "<timeout>") << "seed " << seed << ", packet " << k << ": " << packet;
            ASSERT_NE(reply, "<closed>") << "seed " << seed << ", packet " << k << ": " << packet;
        }
    }
    EXPECT_EQ(gdb.exchange("D"), "OK");
    EXPECT_EQ(served.end(), sim::gdb::SessionEnd::detached);
}

} // namespace
