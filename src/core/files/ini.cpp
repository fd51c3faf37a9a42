/*
 * Keeps an INI file as ordered sections of ordered key/value pairs, so toText writes them back in
 * the order they were read. parse, find, get and set all match section and key names with sameKey.
 * Saving goes through writeFileAtomically: a private temporary file, fsync, a rename over the
 * target and a sync of its folder.
 */
#include "core/files/ini.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

// Returns an empty view when the text is all blanks, so callers can test line.empty().
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Only ASCII A–Z are folded; every other byte, including those of UTF-8 letters, must match
// exactly.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // A UTF-8 byte-order mark is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        auto eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        // A last line without a newline is taken whole, and text then becomes empty so the loop
        // stops.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Comments are whole lines only; a ; after a value stays part of the value.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A line such as "[ Cars ]" names the section "Cars"; a repeated header reopens the
        // earlier section instead of adding a second one.
        if (line.front() == '[' && line.back() == ']') {
            std::string name(trim(line.substr(1, line.size() - 2)));
            current = ini.find(name);
            if (!current) {
                // current may be repointed here because no older Section pointer is kept across
                // the push_back.
                ini.sections_.push_back({name, {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        auto eq = line.find('=');
        // Lines without = and keys before any section are dropped, so they are lost on save.
        if (eq == std::string_view::npos || !current)
            continue;
        std::string key(trim(line.substr(0, eq)));
        std::string value(trim(line.substr(eq + 1)));
        // A repeated key replaces the earlier value in place, so the last value wins while the
        // first position is kept.
        bool replaced = false;
        for (auto& [k, v] : current->entries)
            if (sameKey(k, key)) {
                v = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.emplace_back(std::move(key), std::move(value));
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& file) {
    std::error_code ec;
    // An error while checking for the file also counts as missing and gives an empty file.
    if (!std::filesystem::exists(file, ec))
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("无法读取文件：" + file.string());
    std::ostringstream buf;
    // The file is read in binary so \r\n line ends reach parse intact; trim removes the \r.
    buf << in.rdbuf();
    return parse(buf.str());
}

IniFile::Section* IniFile::find(std::string_view section) {
    for (auto& s : sections_)
        if (sameKey(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    for (const auto& s : sections_)
        if (sameKey(s.name, section))
            return &s;
    return nullptr;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    if (const Section* s = find(section))
        for (const auto& [k, v] : s->entries)
            if (sameKey(k, key))
                return v;
    return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto v = get(section, key);
    // An empty stored value is returned as it is; only a missing key gives fallback.
    return v ? *v : std::string(fallback);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = find(section);
    if (!s) {
        // A new section keeps the caller's spelling of its name.
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    // A line break in a value would start a new line of the file.
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r')
            clean += c;
    for (auto& [k, v] : s->entries)
        if (sameKey(k, key)) {
            v = clean;
            return;
        }
    // A new key goes at the end of its section, in the caller's spelling.
    s->entries.emplace_back(std::string(key), clean);
}

std::string IniFile::toText() const {
    std::string out;
    for (const auto& s : sections_) {
        // A blank line separates sections, but none leads the file.
        if (!out.empty())
            out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.entries)
            out += k + "=" + v + "\n";
    }
    return out;
}

void IniFile::save(const std::filesystem::path& file, bool ownerOnly) const {
    writeFileAtomically(file, toText(), ownerOnly);
}

void syncDirectory(const std::filesystem::path& dir) {
    // An empty parent_path means the file is in the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder; the rename is then as durable
    // as they make it.
    (void)::fsync(fd);
    ::close(fd);
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view content, bool ownerOnly) {
    // A fresh temporary of a name nobody can have prepared (O_EXCL, never a
    // link to follow), readable by the owner alone until it is complete.
    std::string pattern = file.string() + ".XXXXXX";
    // mkostemp replaces the six X with a unique suffix and creates the file with mode 0600.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(pattern.c_str());
        }
        throw std::runtime_error("无法写入文件：" + file.string());
    }
    // Without ownerOnly the temporary is widened to 0644 before the rename, so the file appears
    // with its final mode.
    bool ok = ownerOnly || ::fchmod(fd, 0644) == 0;
    // Each step still runs after an earlier one fails, so the stream is always closed; ok stays
    // true only if every step succeeded.
    ok = std::fwrite(content.data(), 1, content.size(), f) == content.size() && ok;
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // On any failure the temporary is removed and the target keeps its old content.
    if (!ok || std::rename(pattern.c_str(), file.c_str()) != 0) {
        ::unlink(pattern.c_str());
        throw std::runtime_error("无法写入文件：" + file.string());
    }
    // The folder is synced after the rename so that the new name itself survives a crash.
    syncDirectory(file.parent_path());
}

} // namespace korvane
