// Running commands and korvane-admin from the core tests.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace korvane::testing {

struct CommandRun {
    int exit;        // -1 when the command did not exit normally
    std::string out; // standard output and error together
};

// A shell word that is just the text.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline CommandRun runCommand(const std::string& cmd) {
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// korvane-admin on the home with the arguments, the input on its standard
// input; env: assignments put before the tool ("KORVANE_CRASH_AT=switched").
inline CommandRun runAdmin(const std::filesystem::path& home, const std::string& args, const std::string& input = "",
                           const std::string& env = "") {
    return runCommand("printf %s " + shellQuote(input) + " | " + (env.empty() ? "" : "env " + env + " ") +
                      shellQuote(KORVANE_ADMIN_EXE) + " --home " + shellQuote(home.string()) + " " + args);
}

} // namespace korvane::testing
