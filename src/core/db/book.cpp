#include "core/db/book.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

#include "core/data/home.h"
#include "core/data/settings.h"
#include "core/db/schema.h"

namespace korvane {

namespace {

std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path p = file;
    p += std::string(suffix);
    return p;
}

void removeQuietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
    std::filesystem::remove(sibling(p, "-journal"), ec);
}

// Gives a finished file its final name, refusing to replace an existing one.
void publish(const std::filesystem::path& tmp, const std::filesystem::path& file) {
    if (::link(tmp.c_str(), file.c_str()) != 0) {
        int err = errno;
        removeQuietly(tmp);
        throw DbError(err == EEXIST ? "数据库文件已存在：" + file.string()
                                    : "无法创建数据库文件：" + file.string() + "：" + std::strerror(err));
    }
    removeQuietly(tmp);
}

} // namespace

void createBook(const std::filesystem::path& file, std::string_view key) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw DbError("数据库文件已存在：" + file.string());
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        throw DbError("无法创建文件夹：" + file.parent_path().string());
    auto tmp = sibling(file, ".creating");
    removeQuietly(tmp);
    try {
        Database db = Database::createEmpty(tmp, key);
        migrate(db);
    } catch (...) {
        removeQuietly(tmp);
        throw;
    }
    publish(tmp, file);
}

Database openBook(const HomeFolder& home, const Settings& settings, bool createIfMissing) {
    std::error_code ec;
    if (createIfMissing && !std::filesystem::exists(home.databaseFile(), ec))
        createBook(home.databaseFile(), settings.databasePassword);
    Database db = Database::open(home.databaseFile(), settings.databasePassword);
    migrate(db);
    return db;
}

void rekeyBook(const HomeFolder& home, Settings& settings, std::string_view newKey) {
    if (newKey.empty())
        throw DbError("新密码不能为空");
    const auto file = home.databaseFile();
    const auto copy = sibling(file, ".rekey");
    const auto old = sibling(file, ".old");
    removeQuietly(copy);
    try {
        Database db = Database::open(file, settings.databasePassword);
        // The book's connection may not create files: the copy is made empty
        // first, then attached with the same cipher settings as every book.
        Database::createEmpty(copy, newKey);
        db.executeScript("PRAGMA cipher_default_page_size = 4096; PRAGMA cipher_default_kdf_iter = 64000");
        db.execute("ATTACH DATABASE ? AS rekeyed KEY ?", {copy.string(), std::string(newKey)});
        db.executeScript("SELECT sqlcipher_export('rekeyed')");
        db.executeScript("PRAGMA rekeyed.user_version = " + std::to_string(db.userVersion()));
        db.executeScript("DETACH DATABASE rekeyed");
    } catch (...) {
        removeQuietly(copy);
        throw;
    }
    // Prove the copy opens with the new key and is whole before it replaces
    // the book.
    try {
        Database check = Database::open(copy, newKey);
        auto result = check.scalar("PRAGMA integrity_check");
        if (!result || result->toText() != "ok")
            throw DbError("新数据库文件校验失败");
    } catch (...) {
        removeQuietly(copy);
        throw;
    }
    std::filesystem::rename(file, old);
    std::filesystem::rename(copy, file);
    Settings updated = settings;
    updated.databasePassword = std::string(newKey);
    try {
        updated.save(home.settingsFile());
    } catch (...) {
        // Without the new key in the settings the new file could not be
        // opened: put the old book back.
        std::error_code ec;
        std::filesystem::rename(old, file, ec);
        throw;
    }
    settings = updated;
    removeQuietly(old);
}

} // namespace korvane
