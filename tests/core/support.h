// Shared pieces of the core tests: a fresh temporary home folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <zip.h>

#include "core/schema/schema.h"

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

// Sets an environment variable for the scope of a test; the value it had
// before (or its absence) comes back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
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

// The core tests run twice: on the file book, and on a throwaway server
// whose connection string the variable KORVANE_TEST_POSTGRES_FILE names.
inline std::optional<ServerAddress> testServer() {
    const char* file = std::getenv("KORVANE_TEST_POSTGRES_FILE");
    if (!file || !*file)
        return std::nullopt;
    std::istringstream in(readFile(file));
    ServerAddress a;
    std::string pair;
    while (in >> pair) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (key == "host")
            a.host = value;
        else if (key == "port")
            a.port = std::stoi(value);
        else if (key == "dbname")
            a.database = value;
        else if (key == "user")
            a.user = value;
        else if (key == "password")
            a.password = value;
    }
    if (a.database.empty())
        ADD_FAILURE() << "no dbname in " << file;
    return a;
}

// Skips a test of what only the file book has (its file, key, rekey).
#define KORVANE_FILE_BOOK_ONLY()                                                                               \
    do {                                                                                                       \
        if (::korvane::testing::testServer())                                                                  \
            GTEST_SKIP() << "the file book only";                                                              \
    } while (0)

// A fresh, migrated server database for one test: a copy of a template
// made once per test program, dropped at the end.
class ServerBook {
public:
    explicit ServerBook(const ServerAddress& admin) : admin_(admin) {
        static int counter = 0;
        static const std::string tpl = makeTemplate(admin);
        address_ = admin;
        address_.database = "kt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        Database server = Database::connect(admin_);
        server.executeScript("CREATE DATABASE " + address_.database + " TEMPLATE " + tpl);
    }
    ~ServerBook() {
        try {
            Database server = Database::connect(admin_);
            server.executeScript("DROP DATABASE IF EXISTS " + address_.database + " WITH (FORCE)");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    const ServerAddress& address() const { return address_; }

private:
    static std::string makeTemplate(const ServerAddress& admin) {
        const std::string name = "kt_template_" + std::to_string(::getpid());
        {
            Database server = Database::connect(admin);
            server.executeScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            server.executeScript("CREATE DATABASE " + name);
        }
        ServerAddress a = admin;
        a.database = name;
        Database db = Database::connect(a);
        migrate(db);
        return name;
    }

    ServerAddress admin_;
    ServerAddress address_;
};

// The book a test works on: a fresh file book in the home folder, or a
// fresh server database that the home's korvane.ini names (so that
// korvane-admin finds it too).
inline Database openTestBook(const HomeFolder& home, Settings& settings, std::optional<ServerBook>& server) {
    if (auto admin = testServer()) {
        server.emplace(*admin);
        settings.engine = DatabaseEngine::PostgreSql;
        settings.server = server->address();
        settings.save(home.settingsFile());
        return openBook(home, settings, false);
    }
    return openBook(home, settings, true);
}

// A test with a fresh book in a temporary home folder.
class BookTest : public ::testing::Test {
protected:
    BookTest() : home(dir.path()), db(openTestBook(home, settings, server)) {}

    TempDir dir;
    HomeFolder home;
    Settings settings;
    std::optional<ServerBook> server;
    Database db;
};

} // namespace korvane::testing
