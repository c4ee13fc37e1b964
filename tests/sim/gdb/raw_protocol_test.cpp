// The server's packets as bytes on a loopback socket: replies to malformed and unsupported
// packets, checksum errors, binary writes, Ctrl-C, the end of a run, no-ack mode, and a
// debugger that goes away.
#include "raw_client.h"
#include "served_target.h"
#include "sim/gdb/rsp_codec.h"
#include "tiny_arm.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

namespace sim::gdb {
namespace {

struct Exchange {
    std::string request;
    std::string reply;
};

TEST(RawProtocol, AnswersBadPacketsAndGoesOn) {
    const std::vector<Exchange> exchanges = {
        {"m", "E01"},
        {"mzz,4", "E01"},
        {"m0,4", "E01"}, // not mapped
        {"m100000,4", "0216a0e3"},
        {"p99", "E01"},
        {"p19", "d3000000"}, // CPSR by GDB's number
        {"P0=12", "E01"},
        {"G00", "E01"},
        {"Mx", "E01"},
        {"M200000,2:zz00", "E01"},
        {"M200000,3:0102", "E01"},
        {"M200000,2:0102", "OK"},
        {"m200000,2", "0102"},
        {"X200000,0:", "OK"},
        {std::string("X200004,2:}\x03}\x5d"), "OK"}, // escaped '#' and '}'
        {"m200004,2", "237d"},
        {"Z0,100008", "E01"},
        {"Z9,0,4", ""},
        // Inside an ARM instruction, as `break *0x100002` and a Thumb-style odd address ask.
        {"Z0,100002,4", "E.no instruction starts at 0x100002 (ARM instructions are whole words)"},
        {"Z1,100006,2", "E.no instruction starts at 0x100006 (ARM instructions are whole words)"},
        {"z0,100002,4", "E02"}, // never inserted
        {"z2,200000,4", "E02"}, // nothing to remove
        {"qNoSuchQuery", ""},
        {"vNoSuchVerb", ""},
        {"!", ""},
        {"vCont;t", "E01"},
        {"qAttached", "1"},
        {"vCont?", "vCont;c;C;s;S"},
        {"qXfer:features:read:other.xml:0,100", "E00"},
        {"qXfer:features:read:target.xml:0,14", "m<?xml version=\"1.0\"?"},
        {"qXfer:features:read:target.xml:10000,20", "l"},
    };
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    for (const Exchange& e : exchanges)
        EXPECT_EQ(gdb.exchange(e.request), e.reply) << e.request;
    EXPECT_TRUE(gdb.exchange("qSupported:swbreak+").starts_with("PacketSize=4000;"));
    EXPECT_EQ(gdb.exchange("g").size(), 17u * 8);
    gdb.send_bytes("$g#00"); // wrong checksum
    EXPECT_EQ(gdb.reply(), "-");
    EXPECT_EQ(gdb.exchange("qAttached"), "1");
    gdb.send_bytes("$m100000,4"); // cut off: the next '$' starts over
    EXPECT_EQ(gdb.exchange("qAttached"), "1");
    gdb.send_bytes("$" + std::string(packet_size + 1, 'm')); // endless: dropped
    EXPECT_EQ(gdb.exchange("qAttached"), "1");
    EXPECT_EQ(gdb.exchange("D"), "OK");
    EXPECT_EQ(served.end(), SessionEnd::detached);
}

TEST(RawProtocol, CtrlCInterruptsARunningTarget) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    gdb.send_bytes(frame("c"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gdb.send_bytes("\x03");
    EXPECT_EQ(gdb.reply(), "T02");
    EXPECT_GT(board.cycles(), 1000u) << "the target ran until interrupted";
    EXPECT_EQ(gdb.exchange("?"), "T02");
    gdb.send_bytes(frame("k"));
    EXPECT_EQ(served.end(), SessionEnd::killed);
}

struct RunEndCase {
    const char* name;
    std::vector<uint32_t> program;
    std::vector<std::string> replies;
};

void PrintTo(const RunEndCase& row, std::ostream* out) {
    *out << row.name;
}

class RunEnd : public testing::TestWithParam<RunEndCase> {};

TEST_P(RunEnd, ContinueReportsHowItStopped) {
    TinyArm board(GetParam().program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    gdb.send_bytes(frame("vCont;c"));
    for (const std::string& expected : GetParam().replies)
        EXPECT_EQ(gdb.reply(), expected);
    EXPECT_EQ(gdb.exchange("D"), "OK");
    served.end();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunEnd,
    testing::Values(
        // mov r0, #3; swi 0
        RunEndCase{"exit_code", {0xE3A00003, 0xEF000000}, {"W03"}},
        // mov r1, #0x400000; str r0, [r1]: the reason as console output, then SIGSEGV
        RunEndCase{"fault",
                   {0xE3A01501, 0xE5810000},
                   {"O" + to_hex("data abort at 0x00400000 at PC 0x00100004\n"), "T0b"}}),
    [](const auto& info) { return info.param.name; });

TEST(RawProtocol, WatchpointStopNamesTheWatchedAddress) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    EXPECT_EQ(gdb.exchange("Z3,200000,4"), "OK");
    EXPECT_EQ(gdb.exchange("c"), "T05rwatch:200000;");
    EXPECT_EQ(gdb.exchange("z3,200000,4"), "OK");
    EXPECT_EQ(gdb.exchange("Z2,200000,4"), "OK");
    EXPECT_EQ(gdb.exchange("c"), "T05watch:200000;");
    EXPECT_EQ(gdb.exchange("s"), "T05");
    gdb.send_bytes(frame("k"));
    EXPECT_EQ(served.end(), SessionEnd::killed);
}

TEST(RawProtocol, NoAckModeDropsTheAcknowledgements) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    EXPECT_EQ(gdb.exchange("QStartNoAckMode"), "OK");
    gdb.send_bytes("+"); // GDB acks the OK; the server must take it in its stride
    gdb.raw().clear();
    EXPECT_EQ(gdb.exchange("qAttached"), "1");
    EXPECT_EQ(gdb.raw(), "$1#31");
    gdb.send_bytes(frame("k"));
    EXPECT_EQ(served.end(), SessionEnd::killed);
}

TEST(RawProtocol, ServesTwoDebuggersInTurn) {
    TinyArm board(counter_program);
    GdbServer server(0);
    EXPECT_FALSE(server.debugger_waiting());
    std::ostringstream log;
    for (const SessionEnd expected : {SessionEnd::detached, SessionEnd::killed}) {
        RawClient gdb(server.port());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.debugger_waiting() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(server.debugger_waiting());
        std::thread client([&] {
            gdb.exchange("qAttached");
            if (expected == SessionEnd::detached)
                gdb.exchange("D");
            else
                gdb.send_bytes(frame("k"));
        });
        EXPECT_EQ(server.serve(board, log), expected);
        client.join();
    }
}

// While one debugger is served, a second one's first packet gets the reason as an error reply
// and its connection ends; the first goes on as before, halted or running.
TEST(RawProtocol, RefusesASecondDebuggerAtOnce) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient first(served.port());
    EXPECT_EQ(first.exchange("qAttached"), "1");
    for (const bool running : {false, true}) {
        if (running) first.send_bytes(frame("c"));
        RawClient second(served.port());
        EXPECT_EQ(second.exchange("qSupported"),
                  "E.the board has a debugger already; detach it first");
        EXPECT_EQ(second.reply(), "<closed>");
    }
    first.send_bytes("\x03");
    EXPECT_EQ(first.reply(), "T02");
    EXPECT_EQ(first.exchange("D"), "OK");
    EXPECT_EQ(served.end(), SessionEnd::detached);
    EXPECT_NE(served.log().find("gdb: refused a second debugger"), std::string::npos);
}

// Second debuggers that connect and say nothing are refused on threads of their own: the first
// one's replies do not wait for them (each refusal waits a second for its client's first
// packet), and each still gets its reason once it speaks.
TEST(RawProtocol, SilentSecondDebuggersDoNotHoldUpTheFirst) {
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient first(served.port());
    EXPECT_EQ(first.exchange("qAttached"), "1");
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int k = 0; k < 20; ++k)
        silent.push_back(std::make_unique<RawClient>(served.port()));
    // Within the client's 5 s, where 20 refusals in turn would take 20 s and more.
    EXPECT_EQ(first.exchange("?"), "S05");
    RawClient speaking(served.port());
    EXPECT_EQ(speaking.exchange("qSupported"),
              "E.the board has a debugger already; detach it first");
    EXPECT_EQ(first.exchange("D"), "OK");
    EXPECT_EQ(served.end(), SessionEnd::detached);
}

class Drop : public testing::TestWithParam<bool> {};

TEST_P(Drop, EndsTheSessionWithAMessage) {
    const bool while_running = GetParam();
    TinyArm board(counter_program);
    ServedTarget served(board);
    RawClient gdb(served.port());
    EXPECT_EQ(gdb.exchange("qAttached"), "1");
    if (while_running) gdb.send_bytes(frame("c"));
    gdb.close();
    EXPECT_EQ(served.end(), SessionEnd::disconnected);
    EXPECT_NE(served.log().find("connection to the debugger lost"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Connection, Drop, testing::Bool(),
                         [](const auto& info) { return info.param ? "running" : "halted"; });

} // namespace
} // namespace sim::gdb
