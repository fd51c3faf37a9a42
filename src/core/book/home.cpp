/*
 * Chooses the home folder from an ordered set of inputs, gathers those inputs from the environment
 * and the executable's link, and looks for the user's guide near the executable. resolveHome
 * depends only on its HomeInputs; processHomeInputs collects the real values for it.
 */
#include "core/book/home.h"

#include <cstdlib>
#include <system_error>

namespace korvane {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and one set to the empty string both count as absent.
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

} // namespace

std::filesystem::path resolveHome(const HomeInputs& in) {
    if (in.commandLine && !in.commandLine->empty())
        return std::filesystem::absolute(*in.commandLine);
    if (in.envHome && !in.envHome->empty())
        return std::filesystem::absolute(*in.envHome);
    std::error_code ec;
    // With the error_code form, an unreadable folder counts as having no korvane.ini instead of
    // throwing.
    if (!in.executableDir.empty() && std::filesystem::is_regular_file(in.executableDir / "korvane.ini", ec))
        return in.executableDir;
    // A relative XDG_DATA_HOME is skipped, and the next source is tried.
    if (in.xdgDataHome && !in.xdgDataHome->empty() && std::filesystem::path(*in.xdgDataHome).is_absolute())
        return std::filesystem::path(*in.xdgDataHome) / "korvane";
    if (in.userHome && !in.userHome->empty())
        return std::filesystem::path(*in.userHome) / ".local" / "share" / "korvane";
    // With no HOME either, the folder is relative to the current working directory.
    return std::filesystem::absolute("korvane-home");
}

std::filesystem::path executableDir() {
    std::error_code ec;
    // Linux only; on failure the result is empty, which findGuide treats as nothing to search.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path();
}

std::optional<std::filesystem::path> findGuide(const std::filesystem::path& executableDir) {
    if (executableDir.empty())
        return std::nullopt;
    std::error_code ec;
    const auto installed = (executableDir / ".." / "share" / "korvane" / "guide" / "index.html").lexically_normal();
    if (std::filesystem::is_regular_file(installed, ec))
        return installed;
    // build/src/app/korvane: the checkout is three folders up; a build
    // folder elsewhere in the checkout may be one more.
    std::filesystem::path dir = executableDir;
    // Tries the executable's folder and up to four parents; the parent_path comparison stops at
    // the root, whose parent is itself.
    for (int up = 0; up < 5 && !dir.empty(); ++up) {
        const auto checkout = dir / "docs" / "guide" / "index.html";
        if (std::filesystem::is_regular_file(checkout, ec))
            return checkout.lexically_normal();
        if (dir == dir.parent_path())
            break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

HomeInputs processHomeInputs(std::optional<std::filesystem::path> commandLine) {
    return {std::move(commandLine), env("KORVANE_HOME"), executableDir(), env("XDG_DATA_HOME"), env("HOME")};
}

} // namespace korvane
