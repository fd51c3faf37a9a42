// The home folder: where the book (Data/db.edb), pictures, exports and
// settings live.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

// Everything the resolution looks at, so that it can be tested without
// touching the process's environment.
struct HomeInputs {
    std::optional<std::filesystem::path> commandLine; // --home DIR
    std::optional<std::string> envHome;               // KORVANE_HOME
    std::filesystem::path executableDir;              // the program's folder
    std::optional<std::string> xdgDataHome;           // XDG_DATA_HOME
    std::optional<std::string> userHome;              // HOME
};

// --home, else KORVANE_HOME, else the program's folder when a korvane.ini
// stands beside the program (a portable install), else
// $XDG_DATA_HOME/korvane (~/.local/share/korvane). A build folder is never
// chosen by accident, so cleaning a build never deletes a book.
std::filesystem::path resolveHome(const HomeInputs& in);

// The inputs of this process: the environment and the executable's folder.
HomeInputs processHomeInputs(std::optional<std::filesystem::path> commandLine);

// The folder of the running executable.
std::filesystem::path executableDir();

// The user's guide (index.html) for a program in executableDir: the
// installed one (<prefix>/share/korvane/guide beside <prefix>/bin), else,
// for a program run from a build folder, docs/guide of the checkout it was
// built in (a few folders up). None when neither exists.
std::optional<std::filesystem::path> findGuide(const std::filesystem::path& executableDir);

class HomeFolder {
public:
    explicit HomeFolder(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dataDir() const { return root_ / "Data"; }
    std::filesystem::path databaseFile() const { return dataDir() / "db.edb"; }
    std::filesystem::path imageDir() const { return root_ / "Image"; }
    std::filesystem::path exportDir() const { return root_ / "Exports"; }
    std::filesystem::path settingsFile() const { return root_ / "korvane.ini"; }
    std::filesystem::path defaultsFile() const { return root_ / "myDefault.ini"; }
    std::filesystem::path backgroundFile() const { return root_ / "bj.jpg"; }

private:
    std::filesystem::path root_;
};

} // namespace korvane
