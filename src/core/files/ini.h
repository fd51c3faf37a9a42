// A small reader and writer of INI files ("[Section]" and "key=value" lines,
// UTF-8). Unknown sections and keys are kept when a file is written back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

class IniFile {
public:
    // Reads the file; a missing file gives an empty one. Throws
    // std::runtime_error when an existing file cannot be read.
    static IniFile load(const std::filesystem::path& file);
    static IniFile parse(std::string_view text);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key, std::string_view fallback) const;
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::string toText() const;
    // Writes the whole file through a temporary file and a rename, so a
    // failure never leaves half a file. Throws std::runtime_error.
    void save(const std::filesystem::path& file, bool ownerOnly = false) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    Section* find(std::string_view section);
    const Section* find(std::string_view section) const;
    std::vector<Section> sections_;
};

// Writes text to a file through a fresh temporary file in the same folder
// (never one that already exists), an fsync and a rename. ownerOnly makes
// the file readable by its owner alone (it holds a key). Throws std::runtime_error with the file name on failure.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content, bool ownerOnly = false);

// Makes the names in a folder (a rename, a new or removed file) durable.
void syncDirectory(const std::filesystem::path& dir);

} // namespace korvane
