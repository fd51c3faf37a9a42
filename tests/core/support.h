// Shared pieces of the core tests: a fresh temporary home folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <zip.h>

#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/book/book.h"

namespace korvane::testing {

// A temporary folder removed when the test ends.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole content of a file (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One part of a zip file (an .xlsx) as text; a missing file or part is a
// test failure.
inline std::string zipEntry(const std::filesystem::path& file, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << file;
        return {};
    }
    std::string content;
    if (zip_file_t* entry = zip_fopen(archive, name.c_str(), 0)) {
        char buffer[8192];
        zip_int64_t got;
        while ((got = zip_fread(entry, buffer, sizeof buffer)) > 0)
            content.append(buffer, static_cast<std::size_t>(got));
        zip_fclose(entry);
    } else {
        ADD_FAILURE() << "no part " << name << " in " << file;
    }
    zip_discard(archive);
    return content;
}

// A test with a fresh book in a temporary home folder.
class BookTest : public ::testing::Test {
protected:
    BookTest() : home(dir.path()), db(openBook(home, settings, true)) {}

    TempDir dir;
    HomeFolder home;
    Settings settings;
    Database db;
};

} // namespace korvane::testing
