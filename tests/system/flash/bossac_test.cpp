// bossac, the programmer people use on this chip's boot ROM, against the virtual board: the
// board boots its monitor on the DBGU's pty, and bossac talks to it as to a chip on a serial
// adapter. What it writes is the flash file the next run boots.
#include "tests/system/live/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using live_test::file_text;
using live_test::SimProcess;
using namespace std::chrono_literals;

struct Output {
    int status;
    std::string text;
};

// A command's exit status and what it printed (both streams, bossac's \r progress as lines).
Output run(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, ""};
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    for (char& c : text)
        if (c == '\r') c = '\n';
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class Bossac : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(GPS_FIRMWARE_ELF)) GTEST_SKIP() << "no firmware image yet";
        ASSERT_EQ(run("command -v bossac").status, 0) << "scripts/install-deps --flash";
        dir = live_test::scratch_dir(testing::UnitTest::GetInstance()->current_test_info()->name());
        flash = dir + "/board.flash";
    }
    // The board on its flash file with its DBGU on a pty, and the pty's path.
    std::string power_on(const std::string& speed = "1000", std::vector<std::string> more = {}) {
        std::vector<std::string> args{
            GPS_FIRMWARE_ELF, "--flash-file", flash,   "--dbgu",          "pty",
            "--speed",        speed,          "--log", dir + "/board.log"};
        args.insert(args.end(), more.begin(), more.end());
        sim = std::make_unique<SimProcess>(args);
        const auto line = sim->stderr_line("gps-display-sim: DBGU on ", 10s);
        if (!line) return "";
        return line->substr(line->rfind(' ') + 1);
    }
    Output bossac(const std::string& port, const std::string& args) {
        return run("timeout 60 bossac -U0 --port=" + port + " " + args);
    }
    // Ctrl-C once the board has taken the last command: the flash file is written.
    void power_off() {
        std::this_thread::sleep_for(300ms);
        sim->interrupt();
        ASSERT_EQ(sim->wait(20s), 0) << sim->err();
    }

    std::string dir, flash;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(Bossac, InfoNamesTheChipOnABlankBoard) {
    const std::string port = power_on();
    ASSERT_FALSE(port.empty()) << sim->err();
    const Output info = bossac(port, "-i");
    EXPECT_EQ(info.status, 0) << info.text;
    for (const char* line :
         {"Device       : AT91SAMX256", "Pages        : 1024", "Page Size    : 256 bytes",
          "Lock Regions : 16", "Locked       : none", "Boot Flash   : false"})
        EXPECT_NE(info.text.find(line), std::string::npos) << line << "\n" << info.text;
    power_off();
    EXPECT_NE(sim->err().find("boots the boot ROM's monitor on the DBGU (" + flash +
                              " does not exist yet: a blank flash)"),
              std::string::npos)
        << sim->err();
}

TEST_F(Bossac, ProgramsAFlashThatBootsAsTheElfAndReadsItBack) {
    const std::string port = power_on();
    ASSERT_FALSE(port.empty()) << sim->err();
    const Output write = bossac(port, "-e -w -v -b " GPS_FIRMWARE_BIN);
    ASSERT_EQ(write.status, 0) << write.text;
    EXPECT_NE(write.text.find("Verify successful"), std::string::npos) << write.text;
    const std::string back = dir + "/read-back.bin";
    const std::string image = file_text(GPS_FIRMWARE_BIN);
    const Output read = bossac(port, "--read=" + std::to_string(image.size()) + " " + back);
    EXPECT_EQ(read.status, 0) << read.text;
    EXPECT_EQ(file_text(back), image) << "what -r reads is the .bin";
    power_off();

    const std::string flashed = file_text(flash);
    ASSERT_EQ(flashed.size(), 256u * 1024);
    EXPECT_EQ(flashed.substr(0, image.size()), image);
    EXPECT_EQ(file_text(flash + ".nvm"), "gpnvm 0x4\nlocks 0x0000\nsecurity 0\n") << "-b";

    // The next run boots the flash file, and shows what the ELF run shows.
    const std::vector<std::string> outputs = {"--nmea", GPS_DATA_DIR "/sample-1hz.nmea",
                                              "--seconds", "6", "--text"};
    auto with = [&](std::vector<std::string> extra, const std::string& png) {
        extra.insert(extra.end(), outputs.begin(), outputs.end());
        extra.insert(extra.end(), {"--png", png, "--pages", png + ".pages", "--vcd", png + ".vcd"});
        return extra;
    };
    std::vector<std::string> from_flash = {GPS_FIRMWARE_ELF, "--flash-file", flash};
    SimProcess booted(with(from_flash, dir + "/flash.png"));
    SimProcess elf(with({GPS_FIRMWARE_ELF}, dir + "/elf.png"));
    ASSERT_EQ(booted.wait(60s), 0) << booted.err();
    ASSERT_EQ(elf.wait(60s), 0) << elf.err();
    EXPECT_NE(booted.err().find("boots " + flash +
                                " from flash (" GPS_FIRMWARE_ELF " gives the symbols only)"),
              std::string::npos)
        << booted.err();
    EXPECT_EQ(booted.out(), elf.out());
    EXPECT_NE(booted.out().find_first_not_of(" \n"), std::string::npos) << "a page was drawn";
    EXPECT_EQ(file_text(dir + "/flash.png"), file_text(dir + "/elf.png"));
    EXPECT_EQ(file_text(dir + "/flash.png.pages"), file_text(dir + "/elf.png.pages"));
    EXPECT_EQ(file_text(dir + "/flash.png.vcd"), file_text(dir + "/elf.png.vcd")) << "the pins";
    EXPECT_FALSE(file_text(dir + "/elf.png.vcd").empty());
}

TEST_F(Bossac, LockedRegionRefusesTheWriteUntilUnlocked) {
    const std::string port = power_on();
    ASSERT_FALSE(port.empty()) << sim->err();
    ASSERT_EQ(bossac(port, "-l0").status, 0);
    EXPECT_NE(bossac(port, "-i").text.find("Locked       : 0"), std::string::npos);
    const Output refused = bossac(port, "-e -w " GPS_FIRMWARE_BIN);
    EXPECT_EQ(refused.status, 1) << refused.text;
    EXPECT_NE(refused.text.find("Flash page is locked"), std::string::npos) << refused.text;
    ASSERT_EQ(bossac(port, "-u").status, 0); // bossac applies -u after the erase it asks for
    const Output written = bossac(port, "-e -w " GPS_FIRMWARE_BIN);
    EXPECT_EQ(written.status, 0) << written.text;
    power_off();
    EXPECT_EQ(file_text(flash + ".nvm"), "gpnvm 0x0\nlocks 0x0000\nsecurity 0\n");
}

// make flash FLASH_TOOL=bossac: erase, write, verify, boot from flash, reset.
TEST_F(Bossac, FlashScriptResetsIntoTheImageItWrote) {
    const std::string port = power_on();
    ASSERT_FALSE(port.empty()) << sim->err();
    const Output reset = run(FLASH_BOSSAC " " GPS_FIRMWARE_BIN " " + port);
    EXPECT_EQ(reset.status, 0) << reset.text;
    EXPECT_NE(reset.text.find("Verify successful"), std::string::npos) << reset.text;
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(bossac(port, "-i").status, 0) << "the monitor is gone: the firmware runs";
    power_off();
    const std::string log = file_text(dir + "/board.log");
    const size_t monitor = log.find("ROM: boot monitor on the DBGU at 115200 baud");
    ASSERT_NE(monitor, std::string::npos) << log;
    EXPECT_NE(log.find("USART0: receiver enabled at 9600 baud", monitor), std::string::npos)
        << "the firmware's own start-up after the reset\n"
        << log;
    EXPECT_EQ(file_text(flash + ".nvm"), "gpnvm 0x4\nlocks 0x0000\nsecurity 0\n");
}

// The boot bit bossac sets or clears is what the next power-on goes by; --boot rom overrides
// it for one run, as the ERASE procedure would for good.
TEST_F(Bossac, BootBitDecidesTheNextPowerOn) {
    std::string port = power_on();
    ASSERT_FALSE(port.empty()) << sim->err();
    ASSERT_EQ(bossac(port, "-e -w -b " GPS_FIRMWARE_BIN).status, 0);
    power_off();
    port = power_on("1000", {"--boot", "rom"});
    ASSERT_FALSE(port.empty()) << sim->err();
    EXPECT_NE(bossac(port, "-i").text.find("Boot Flash   : true"), std::string::npos);
    EXPECT_EQ(bossac(port, "--boot=0").status, 0);
    power_off();
    EXPECT_EQ(file_text(flash + ".nvm"), "gpnvm 0x0\nlocks 0x0000\nsecurity 0\n");
    SimProcess next({GPS_FIRMWARE_ELF, "--flash-file", flash, "--seconds", "0.1"});
    ASSERT_EQ(next.wait(20s), 0) << next.err();
    EXPECT_NE(next.err().find("boots the boot ROM's monitor on the DBGU (" + flash +
                              ": its boot bit (GPNVM2) is clear)"),
              std::string::npos)
        << next.err();
}

// A programmer pulled off mid-write: a board switched off then leaves its flash file as it
// was; one stopped cleanly writes the flash as the write left it, the pages written and the
// rest erased. Either way the file is whole, and no temporary file stays beside it.
TEST_F(Bossac, LinePulledMidWriteLeavesAWholeFile) {
    const std::string image = file_text(GPS_FIRMWARE_BIN);
    constexpr size_t page = 256;
    for (const bool clean_end : {false, true}) {
        SCOPED_TRACE(clean_end ? "stopped" : "switched off");
        const std::string old(256 * 1024, '\x5A');
        std::FILE* f = std::fopen(flash.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
        // No FILE.nvm: the boot bit is clear, and the board starts its monitor.
        const std::string port = power_on("1");
        ASSERT_FALSE(port.empty()) << sim->err();
        const pid_t programmer = ::fork();
        if (programmer == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            const std::string port_option = "--port=" + port;
            ::execlp("bossac", "bossac", "-U0", port_option.c_str(), "-e", "-w", GPS_FIRMWARE_BIN,
                     nullptr);
            ::_exit(127);
        }
        std::this_thread::sleep_for(2s); // a few dozen pages in
        ::kill(programmer, SIGKILL);
        ::waitpid(programmer, nullptr, 0);
        if (clean_end) {
            power_off();
        } else {
            sim.reset(); // SIGKILL: the power goes
        }
        const std::string now = file_text(flash);
        ASSERT_EQ(now.size(), old.size());
        if (!clean_end) {
            EXPECT_EQ(now, old) << "the old file, untouched";
            EXPECT_FALSE(std::filesystem::exists(flash + ".nvm"));
        } else {
            size_t pages = 0;
            while (now.compare(pages * page, page, image, pages * page, page) == 0)
                ++pages;
            EXPECT_GT(pages, 0u);
            EXPECT_LT(pages * page, image.size()) << "pulled before the end";
            EXPECT_EQ(now.find_first_not_of('\xFF', pages * page), std::string::npos)
                << "after the pages written, the erased flash";
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string().rfind(".board.flash", 0), 0u)
                << "a temporary flash file left: " << entry.path();
    }
}

TEST(FlashScript, TellsHowToReachTheMonitorWhenNoneAnswers) {
    int master = -1, slave = -1;
    char path[64];
    ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
    const Output o = run(FLASH_BOSSAC " " GPS_FIRMWARE_BIN " " + std::string(path));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.text.find("No device found on " + std::string(path)), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("bossac found no boot-ROM monitor on"), std::string::npos) << o.text;
    EXPECT_NE(o.text.find("ERASE"), std::string::npos) << o.text;
    ::close(master);
    ::close(slave);
}

} // namespace
