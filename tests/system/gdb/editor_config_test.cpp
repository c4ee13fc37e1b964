// docs/debugging.md's editor configuration, run as the editor would: the task's command starts
// the board (its end pattern must match what the board prints), then the launch
// configuration's GDB commands go through gdb-multiarch in the order the editor sends them,
// followed by a breakpoint set by a source file's absolute path, as an editor's margin sets it.
#include "cli_process.h"
#include "markdown_blocks.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/system/support/system_test.h"

namespace {

using sim::gdb::has;
using system_test::CliProcess;

const std::string source_dir = GPS_SOURCE_DIR;

// The string value of "key" in a JSON text (the configurations hold no escaped quotes).
std::string json_string(const std::string& json, const std::string& key) {
    std::smatch m;
    return std::regex_search(json, m, std::regex("\"" + key + "\": \"([^\"]*)\"")) ? m[1].str()
                                                                                   : "";
}

// The "text" of each command object in the array "key".
std::vector<std::string> json_texts(const std::string& json, const std::string& key) {
    std::smatch array;
    if (!std::regex_search(json, array, std::regex("\"" + key + "\": \\[([^\\]]*)\\]"))) return {};
    std::vector<std::string> texts;
    const std::string items = array[1];
    static const std::regex text("\"text\": \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(items.begin(), items.end(), text);
         it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    return texts;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A command as GDB's command file takes it: the machine-interface ones through interpreter-exec.
std::string cli_command(const std::string& text) {
    return text.starts_with("-") ? "interpreter-exec mi \"" + text + "\"" : text;
}

TEST(EditorConfiguration, DebugsTheBoardAsTheEditorWould) {
    SKIP_WITHOUT_FIRMWARE();
    std::string launch, task;
    for (const auto& block : system_test::fenced_blocks(source_dir + "/docs/debugging.md")) {
        if (block.info != "json") continue;
        if (block.text().find("\"cppdbg\"") != std::string::npos) launch = block.text();
        if (block.text().find("\"isBackground\"") != std::string::npos) task = block.text();
    }
    ASSERT_FALSE(launch.empty() || task.empty()) << "no launch or task configuration";

    const std::string server = json_string(launch, "miDebuggerServerAddress");
    const std::string port = server.substr(server.rfind(':') + 1);
    ASSERT_FALSE(port.empty()) << server;
    // The task's command from the tree's root, on a free port, with this build's simulator.
    std::string command = replaced(json_string(task, "command"), "--gdb " + port, "--gdb 0");
    command = replaced(command, "build/host/sim/gps-display-sim", GPS_SIM_CLI);
    CliProcess board({"/bin/sh", "-c", "cd " + source_dir + " && exec " + command});
    const auto actual_port = board.gdb_port();
    ASSERT_TRUE(actual_port) << board.err();
    const std::string waiting = json_string(task, "endsPattern");
    bool ends_wait = false;
    for (const auto& line : system_test::lines_of(board.err()))
        ends_wait = ends_wait || std::regex_search(line, std::regex(waiting));
    EXPECT_TRUE(ends_wait) << "the task's end pattern " << waiting << " is not in\n" << board.err();

    std::string script = "set pagination off\nset confirm off\n";
    for (const auto& text : json_texts(launch, "setupCommands"))
        script += cli_command(text) + '\n';
    const std::string workspace = "${workspaceFolder}";
    script += "file " + replaced(json_string(launch, "program"), workspace, source_dir) + '\n';
    script +=
        "target remote " + replaced(server, ":" + port, ":" + std::to_string(*actual_port)) + '\n';
    for (const auto& text : json_texts(launch, "postRemoteConnectCommands"))
        script += cli_command(text) + '\n';
    script += "info registers pc\nbreak " + source_dir +
              "/app/status_page.cpp:72\ncontinue\nprint lcd_buffer\nkill\n";
    const std::string cwd = replaced(json_string(launch, "cwd"), workspace, source_dir);
    const std::string out = sim::gdb::run_gdb_script(script, "cd " + cwd + " && ");

    EXPECT_TRUE(has(out, "reset, halted at pc 0x00000000\n")) << out;
    EXPECT_TRUE(has(out, "\npc +0x0 +0x0\n")) << out;
    EXPECT_TRUE(has(out, "Breakpoint 1, show_time \\(\\) at app/status_page.cpp:72\n")) << out;
    // The setup's null-stop at work; and a batch stops at its first failed command, so this last
    // answer means none failed.
    EXPECT_TRUE(has(out, "\\$1 = \"A\"\n")) << out;
    EXPECT_EQ(board.wait(), 0) << board.err();
}

} // namespace
