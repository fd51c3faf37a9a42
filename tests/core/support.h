// Shared pieces of the core tests: a fresh temporary home folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "core/data/home.h"
#include "core/data/settings.h"
#include "core/db/book.h"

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
