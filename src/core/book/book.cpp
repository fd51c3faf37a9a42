#include "core/book/book.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/text/fileerrors.h"
#include "core/book/home.h"
#include "core/files/ini.h"
#include "core/files/instancelock.h"
#include "core/book/settings.h"
#include "core/book/bookfiles.h"
#include "core/schema/schema.h"

namespace korvane {

namespace {

using namespace bookfiles;

// The test seam that stops the process at a named step, the way a power cut
// or kill -9 would: no clean-up runs.
void crashPoint(std::string_view step) {
    const char* at = std::getenv("KORVANE_CRASH_AT");
    if (at && step == at)
        ::_exit(kCrashExitCode);
}

// Test seam for file systems without hard links (FAT, exFAT, many SMB mounts).
int hardLink(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (faultInjected("no-hard-links")) {
        errno = EPERM;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

bool linkUnsupported(int err) {
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS;
}

// The book and its journal are readable by their owner only (the journal
// takes the mode of its book).
void makeOwnerOnly(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::chmod(file.c_str(), 0600);
}

// Gives a finished file its final name, refusing to replace an existing one.
void publish(const std::filesystem::path& tmp, const std::filesystem::path& file) {
    syncFile(tmp);
    if (hardLink(tmp, file) == 0) {
        removeQuietly(tmp);
        syncDirectory(file.parent_path());
        return;
    }
    int err = errno;
    if (linkUnsupported(err)) {
        // No hard links here: a rename that refuses to replace a file, where
        // the file system has one; else a plain rename, safe because the
        // name was free a moment ago and the home's lock keeps other
        // programs away.
        int rc = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && !present(file))
            rc = std::rename(tmp.c_str(), file.c_str());
        err = rc == 0 ? 0 : errno;
        if (rc == 0) {
            syncDirectory(file.parent_path());
            return;
        }
    }
    removeQuietly(tmp);
    throw DbError(err == EEXIST ? "数据库文件已存在：" + file.string()
                                : "无法创建数据库文件：" + file.string() + "：" + fileErrorCause(err));
}

std::string readKeyFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DbError("无法读取文件：" + file.string());
    std::string key;
    std::getline(in, key);
    return key;
}

void removeAndSync(const std::filesystem::path& file) {
    if (!present(file))
        return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec)
        throw DbError("无法删除文件：" + file.string() + "：" + fileErrorCause(ec.value()));
    syncDirectory(file.parent_path());
}

// Keeps the book under a second name before a re-key replaces it: a hard
// link where the file system has them, else a copy.
void keepOld(const std::filesystem::path& file, const std::filesystem::path& old) {
    removeAndSync(old);
    if (hardLink(file, old) != 0) {
        int err = errno;
        if (!linkUnsupported(err))
            throw DbError("无法保留原数据库文件：" + old.string() + "：" + fileErrorCause(err));
        // A copy that could not be finished (a full USB stick) must never be
        // taken for the book: it goes before the failure is told.
        try {
            std::error_code ec;
            std::filesystem::copy_file(file, old, ec);
            const char* faults = std::getenv("KORVANE_FAULTS");
            if (!ec && faults && std::strstr(faults, "old-copy-fails")) {
                std::filesystem::resize_file(old, std::filesystem::file_size(old) / 2);
                ec = std::make_error_code(std::errc::no_space_on_device);
            }
            if (ec)
                throw DbError("无法保留原数据库文件：" + old.string() + "：" + fileErrorCause(ec.value()));
            makeOwnerOnly(old);
            syncFile(old);
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove(old, ec);
            throw;
        }
    }
    syncDirectory(file.parent_path());
}

struct RekeyFiles {
    explicit RekeyFiles(const HomeFolder& home)
        : book(home.databaseFile()), copy(sibling(book, ".rekey")), old(sibling(book, ".old")),
          pending(rekeyRecoveryFile(home)) {}
    std::filesystem::path book, copy, old, pending;
};

// Writes the book under the new key to files.copy and proves that the copy
// opens with it and is whole.
void writeRekeyedCopy(const RekeyFiles& files, const Settings& settings, std::string_view newKey) {
    removeQuietly(files.copy);
    try {
        Database db = Database::open(files.book, settings.databasePassword);
        // The book's connection may not create files: the copy is made empty
        // first, then attached with the same cipher settings as every book.
        { Database::createEmpty(files.copy, newKey); }
        makeOwnerOnly(files.copy);
        crashPoint("copying");
        db.executeScript("PRAGMA cipher_default_page_size = 4096; PRAGMA cipher_default_kdf_iter = 64000");
        db.execute("ATTACH DATABASE ? AS rekeyed KEY ?", {files.copy.string(), std::string(newKey)});
        db.executeScript("SELECT sqlcipher_export('rekeyed')");
        db.executeScript("PRAGMA rekeyed.user_version = " + std::to_string(db.userVersion()));
        db.executeScript("DETACH DATABASE rekeyed");
        crashPoint("copied");
        Database check = Database::open(files.copy, newKey);
        auto result = check.scalar("PRAGMA integrity_check");
        if (!result || result->toText() != "ok")
            throw DbError("新数据库文件校验失败");
    } catch (...) {
        removeQuietly(files.copy);
        throw;
    }
    syncFile(files.copy);
}

} // namespace

std::filesystem::path rekeyRecoveryFile(const HomeFolder& home) {
    return sibling(home.databaseFile(), ".rekey-pending");
}

void createBook(const std::filesystem::path& file, std::string_view key) {
    if (present(file))
        throw DbError("数据库文件已存在：" + file.string());
    try {
        makePrivateDirectory(file.parent_path());
    } catch (const std::exception& e) {
        throw DbError(e.what());
    }
    auto tmp = sibling(file, ".creating");
    removeQuietly(tmp);
    try {
        Database db = Database::createEmpty(tmp, key);
        makeOwnerOnly(tmp);
        migrate(db);
    } catch (...) {
        removeQuietly(tmp);
        throw;
    }
    publish(tmp, file);
}

Database openServerBook(const Settings& settings, bool createIfMissing) {
    Database db = Database::connect(settings.server);
    if (!createIfMissing && db.userVersion() == 0)
        throw NoBookError("数据库服务器上没有账本：" + settings.server.display() +
                          "\n请检查 korvane.ini 的 [Database] 设置；新建账本请用 korvane-admin init。");
    migrate(db);
    return db;
}

Database openBook(const HomeFolder& home, const Settings& settings, bool createIfMissing) {
    if (settings.engine == DatabaseEngine::PostgreSql)
        return openServerBook(settings, createIfMissing);
    const auto file = home.databaseFile();
    if (!present(file)) {
        if (!createIfMissing)
            throw NoBookError("数据库文件不存在：" + file.string() +
                              "\n请检查主文件夹是否正确；新建数据库请用 korvane-admin init。");
        createBook(file, settings.databasePassword);
    }
    makeOwnerOnly(file);
    Database db = Database::open(file, settings.databasePassword);
    migrate(db);
    return db;
}

Database openHomeBook(const HomeFolder& home, Settings& settings) {
    const bool newHome = !present(home.settingsFile());
    if (settings.engine == DatabaseEngine::SqlCipher)
        recoverInterruptedRekey(home, settings);
    Database db = openBook(home, settings, newHome);
    // The settings file is written after the book, so that a start cut
    // short before it simply starts anew.
    if (newHome)
        settings.save(home.settingsFile());
    return db;
}

namespace {

// Temporaries of an atomic write (name + "." + six characters) that a stop
// left behind; they may hold the key.
void removeStaleTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string prefix = file.filename().string() + ".";
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0)
            std::filesystem::remove(e.path(), ec);
    }
}

} // namespace

void recoverInterruptedRekey(const HomeFolder& home, Settings& settings) {
    RekeyFiles files(home);
    removeStaleTemporaries(home.settingsFile());
    removeStaleTemporaries(files.pending);
    if (!present(files.pending)) {
        // A re-key of an earlier version could stop between its two renames.
        if (!present(files.book) && present(files.old)) {
            std::filesystem::rename(files.old, files.book);
            syncDirectory(files.book.parent_path());
        }
        if (present(files.copy))
            removeQuietly(files.copy);
        if (present(files.book))
            removeAndSync(files.old);
        return;
    }
    const std::string newKey = readKeyFile(files.pending);
    if (!present(files.book) && present(files.old)) {
        std::filesystem::rename(files.old, files.book);
        syncDirectory(files.book.parent_path());
    }
    bool switched = false;
    const bool keyReadable = newKey.find_first_not_of(" \t\r\n") != std::string::npos;
    if (keyReadable && present(files.book) && newKey != settings.databasePassword) {
        try {
            Database::open(files.book, newKey);
            switched = true;
        } catch (const WrongKeyError&) {
            // The book still has the old key: roll back.
        }
    }
    if (switched) {
        Settings updated = settings;
        updated.databasePassword = newKey;
        updated.save(home.settingsFile());
        settings = updated;
    }
    removeQuietly(files.copy);
    syncDirectory(files.book.parent_path());
    removeAndSync(files.old);
    removeAndSync(files.pending);
}

void rekeyBook(const HomeFolder& home, Settings& settings, std::string_view newKey) {
    if (newKey.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw DbError("新密码不能为空");
    if (newKey.find('\n') != std::string_view::npos || newKey.find('\r') != std::string_view::npos)
        throw DbError("新密码不能含换行");
    InstanceLock lock(home.dataDir());
    if (lock.state() == InstanceLock::State::Busy)
        throw BookBusyError("Korvane车辆管理软件 正在使用该数据库（" + home.databaseFile().string() +
                            "），请先退出软件再修改数据库密码");
    if (!lock.held())
        throw DbError(lock.refusal());
    recoverInterruptedRekey(home, settings);
    if (!present(home.databaseFile()))
        throw NoBookError("数据库文件不存在：" + home.databaseFile().string());

    RekeyFiles files(home);
    writeRekeyedCopy(files, settings, newKey);
    bool switched = false;
    try {
        // From here on the recovery file tells the next run which key the
        // book may have.
        writeFileAtomically(files.pending, std::string(newKey) + "\n", true);
        crashPoint("pending-written");
        keepOld(files.book, files.old);
        crashPoint("old-kept");
        if (std::rename(files.copy.c_str(), files.book.c_str()) != 0)
            throw DbError("无法替换数据库文件：" + files.book.string() + "：" + fileErrorCause(errno));
        switched = true;
        syncDirectory(files.book.parent_path());
        crashPoint("switched");
        Settings updated = settings;
        updated.databasePassword = std::string(newKey);
        updated.save(home.settingsFile());
        settings = updated;
        crashPoint("settings-written");
        removeAndSync(files.old);
        crashPoint("old-removed");
        removeAndSync(files.pending);
    } catch (...) {
        // Put the book back under the old key when it was already replaced
        // and the settings still have the old key (the kept old file is then
        // whole); whatever cannot be undone now is done by the next run.
        try {
            if (switched && settings.databasePassword != newKey && present(files.old)) {
                if (std::rename(files.old.c_str(), files.book.c_str()) == 0)
                    syncDirectory(files.book.parent_path());
            }
            recoverInterruptedRekey(home, settings);
        } catch (...) {
        }
        throw;
    }
}

} // namespace korvane
