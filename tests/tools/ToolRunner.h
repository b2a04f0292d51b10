// Runs the built wabrin-tool as a separate process and collects what it printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wabrin::test {

struct ToolResult {
    int status = -1; // exit status, -1 when the tool did not exit normally
    std::string out;
    std::string err;
    std::string Output() const { return out + err; }
};

// The executable at toolPath (for example a copy elsewhere) instead of the built one.
inline ToolResult RunToolAt(const std::string& toolPath, const std::string& args,
                            const std::string& shellPrefix = {}) {
    static int s_nRun = 0;
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() /
        ("wabrin-tool-stderr-" + std::to_string(getpid()) + "-" + std::to_string(++s_nRun));
    const std::string command = shellPrefix + toolPath + " " + args + " 2>" + errFile.string();
    ToolResult result;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream err(errFile, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return result;
}

// args follow the tool's name, for example "survey info Data.wsd"; shellPrefix comes
// before it in the shell's command line, for example "ulimit -f 8; " or "timeout 10 ".
inline ToolResult RunTool(const std::string& args, const std::string& shellPrefix = {}) {
    return RunToolAt(WABRIN_BINARY_DIR "/tools/wabrin-tool", args, shellPrefix);
}

// The lines of printed text, each without its newline; a last line without one is left out.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace wabrin::test
