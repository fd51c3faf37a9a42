#include "core/maintenance/backup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/book/book.h"
#include "core/book/bookcopy.h"
#include "core/files/ini.h"
#include "core/book/bookfiles.h"
#include "core/schema/schema.h"
#include "core/text/fileerrors.h"

extern char** environ;

namespace korvane {

namespace {

using namespace bookfiles;

// The test seam that stops the process at a named step as kill -9 would:
// no clean-up, no buffers flushed.
void crashPoint(std::string_view step) {
    const char* at = std::getenv("KORVANE_CRASH_AT");
    if (at && step == at)
        ::kill(::getpid(), SIGKILL);
}

void renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw DbError("无法替换文件：" + to.string() + "：" + fileErrorCause(errno));
    syncDirectory(to.parent_path());
}

// A second name for a file: a hard link where the file system has them,
// else a synced copy (removed again when it cannot be finished).
void keepAs(const std::filesystem::path& file, const std::filesystem::path& kept) {
    removeQuietly(kept);
    if (::link(file.c_str(), kept.c_str()) == 0) {
        syncDirectory(kept.parent_path());
        return;
    }
    std::error_code ec;
    std::filesystem::copy_file(file, kept, ec);
    if (!ec)
        ::chmod(kept.c_str(), 0600);
    try {
        if (ec)
            throw DbError("无法保留原数据库文件：" + kept.string() + "：" + fileErrorCause(ec.value()));
        syncFile(kept);
    } catch (...) {
        removeQuietly(kept);
        throw;
    }
    syncDirectory(kept.parent_path());
}

std::string integrity(const std::filesystem::path& file, std::string_view key) {
    Database check = Database::open(file, key);
    auto result = check.scalar("PRAGMA integrity_check");
    return result ? result->toText() : std::string();
}

// Writes the open file book, as it stands after its last commit, into a new
// encrypted file under key, and checks that the file opens with that key
// and is whole.
void exportFileBook(Database& db, const std::filesystem::path& out, std::string_view key) {
    removeQuietly(out);
    try {
        { Database::createEmpty(out, key); }
        ::chmod(out.c_str(), 0600);
        crashPoint("backup-exporting");
        // Every book has the same cipher settings; the attached file gets them too.
        db.executeScript("PRAGMA cipher_default_page_size = 4096; PRAGMA cipher_default_kdf_iter = 64000");
        db.execute("ATTACH DATABASE ? AS exported KEY ?", {out.string(), std::string(key)});
        try {
            db.executeScript("SELECT sqlcipher_export('exported')");
            db.executeScript("PRAGMA exported.user_version = " + std::to_string(db.userVersion()));
        } catch (...) {
            try {
                db.executeScript("DETACH DATABASE exported");
            } catch (...) {
            }
            throw;
        }
        db.executeScript("DETACH DATABASE exported");
        if (integrity(out, key) != "ok")
            throw DbError("备份文件校验失败：" + out.string());
    } catch (...) {
        removeQuietly(out);
        throw;
    }
    syncFile(out);
}

// Writes the backup into a new file under key and checks the result. The
// export runs from a connection on a private copy of the backup: the backup
// itself is only read (it may lie on read-only media).
void stageBackup(const std::filesystem::path& backup, std::string_view backupKey, const std::filesystem::path& out,
                 std::string_view key) {
    const auto source = sibling(out, "-source");
    removeQuietly(source);
    try {
        std::error_code ec;
        std::filesystem::copy_file(backup, source, ec);
        if (ec)
            throw DbError("无法读取备份文件：" + backup.string() + "：" + fileErrorCause(ec.value()));
        ::chmod(source.c_str(), 0600);
        Database db = Database::open(source, backupKey);
        exportFileBook(db, out, key);
    } catch (...) {
        removeQuietly(source);
        throw;
    }
    removeQuietly(source);
}

// A client program of the server (pg_dump, pg_restore) run with an argument
// vector; the password reaches it through its environment only. Its error
// output is returned for the message when it fails.
void runServerTool(const std::vector<std::string>& args, const ServerAddress& address, const std::string& what,
                   const std::filesystem::path& output = {}) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PGPASSWORD=", 11) != 0 && std::strncmp(*e, "PGPASSFILE=", 11) != 0)
            env.emplace_back(*e);
    if (!address.password.empty())
        env.push_back("PGPASSWORD=" + address.password);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    std::vector<char*> argv;
    for (auto& a : argCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    char errName[] = "/tmp/korvane-pgtool-XXXXXX";
    const int errFd = ::mkstemp(errName);
    if (errFd < 0)
        throw DbError(what + "：无法创建临时文件：" + fileErrorCause(errno));
    ::unlink(errName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ::close(errFd);
        throw DbError(what + "：无法运行 " + args.front() + "：" + fileErrorCause(rc));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string errors;
    ::lseek(errFd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(errFd, buf, sizeof buf)) > 0;)
        errors.append(buf, static_cast<std::size_t>(n));
    ::close(errFd);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
            errors.pop_back();
        throw DbError(what + (errors.empty() ? std::string() : "：" + errors));
    }
}

// The connection string of the server book without its password.
std::string conninfoWithoutPassword(const ServerAddress& address) {
    ServerAddress a = address;
    a.password.clear();
    return a.conninfo();
}

// A new, empty file that only its owner may read, whatever the umask: a
// dump is not encrypted, and it is readable by no one else from its first
// byte on (also when the dump stops half-way).
void createPrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbError("无法写入文件：" + file.string() + "：" + fileErrorCause(errno));
    const int rc = ::fchmod(fd, 0600);
    const int err = errno;
    ::close(fd);
    if (rc != 0) {
        ::unlink(file.c_str());
        throw DbError("无法写入文件：" + file.string() + "：" + fileErrorCause(err));
    }
}

void dumpServerBook(const Settings& settings, const std::filesystem::path& out) {
    removeQuietly(out);
    createPrivateFile(out);
    try {
        // pg_dump writes into the file as it is: its mode stays.
        runServerTool({"pg_dump", "--format=custom", "--no-owner", "--no-privileges", "--file=" + out.string(),
                       "--dbname=" + conninfoWithoutPassword(settings.server)},
                      settings.server, "数据备份失败");
        crashPoint("backup-exporting");
    } catch (...) {
        removeQuietly(out);
        throw;
    }
    syncFile(out);
}

// The book's layout: a schema version this program knows and every table.
void checkLayout(Database& db, const std::string& name) {
    const int version = db.userVersion();
    if (version < 1)
        throw NotABackupError("所选文件不是数据库备份文件：" + name);
    if (version > latestSchemaVersion())
        throw NotABackupError("备份文件来自更新版本的软件，无法恢复：" + name);
    for (const auto& t : schemaTables()) {
        try {
            db.scalar("SELECT count(*) FROM " + std::string(t.name));
        } catch (const DbError&) {
            throw NotABackupError("备份文件缺少数据表 " + std::string(t.name) + "：" + name);
        }
    }
}

} // namespace

std::string backupPath(std::string_view folder, const Date& loginDate) {
    if (folder.empty())
        return {};
    std::string path = std::string(folder) + "/" + formatDate(loginDate) + ".edb";
    for (std::size_t at; (at = path.find("//")) != std::string::npos;)
        path.erase(at, 1);
    return path;
}

void backupBook(Database& db, const Settings& settings, const std::filesystem::path& target) {
    if (db.inTransaction())
        throw DbError("有未完成的数据修改，请稍后再备份");
    if (target.empty() || target.filename().empty())
        throw DbError("备份路径不能为空");
    // The copy is written beside the target, so that the rename is one step
    // on one file system; an older backup of that name stays until then.
    const auto partial = sibling(target, ".partial");
    if (db.kind() == Database::Kind::PostgreSql) {
        dumpServerBook(settings, partial);
    } else {
        // A connection of its own: the program's may be reading a list as
        // it scrolls, and an attached file cannot be let go meanwhile. It
        // reads the book as of the last commit.
        Database source = Database::open(db.file(), settings.databasePassword);
        exportFileBook(source, partial, settings.databasePassword);
    }
    crashPoint("backup-written");
    try {
        renameOver(partial, target);
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
    crashPoint("backup-renamed");
}

void checkBackupFile(const std::filesystem::path& file, std::string_view key) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw NotABackupError("备份文件不存在：" + name);
    try {
        Database db = Database::openForReading(file, key);
        Query q = db.query("PRAGMA integrity_check");
        while (q.next())
            if (q.getText(0) != "ok")
                throw NotABackupError("备份文件已损坏：" + name);
        checkLayout(db, name);
    } catch (const NotABackupError&) {
        throw;
    } catch (const WrongKeyError&) {
        throw BackupKeyError("所选文件不是数据库备份文件，或备份的数据库密码与现在的不同：" + name);
    } catch (const DbError& e) {
        throw NotABackupError("备份文件已损坏：" + name + "（" + e.what() + "）");
    }
}

std::filesystem::path beforeRestoreFile(const HomeFolder& home) {
    return sibling(home.databaseFile(), ".before-restore");
}

void restoreBook(const HomeFolder& home, const Settings& settings, const std::filesystem::path& backup,
                 std::string_view backupKey) {
    checkBackupFile(backup, backupKey);
    const auto book = home.databaseFile();
    const auto staged = sibling(book, ".restoring");
    const auto before = beforeRestoreFile(home);

    // The backup under the book's current key, beside the book.
    crashPoint("restore-staging");
    stageBackup(backup, backupKey, staged, settings.databasePassword);
    crashPoint("restore-staged");

    bool kept = false;
    bool switched = false;
    try {
        // A journal left by a program that stopped mid-change belongs to the
        // old book: it is rolled back into it now, and what cannot be rolled
        // back goes with the kept book, never into the restored one.
        const auto journal = sibling(book, "-journal");
        if (present(book) && present(journal)) {
            try {
                Database::open(book, settings.databasePassword);
            } catch (const DbError&) {
            }
        }
        if (present(book)) {
            keepAs(book, before);
            kept = true;
        }
        if (kept && present(journal))
            renameOver(journal, sibling(before, "-journal"));
        crashPoint("restore-kept");
        renameOver(staged, book);
        switched = true;
        crashPoint("restore-switched");
        // The restored book opens as the program opens it, older layouts
        // brought up to date.
        if (faultInjected("restore-reopen-fails"))
            throw DbError("数据库文件无法打开：" + book.string());
        Database db = Database::open(book, settings.databasePassword);
        migrate(db);
    } catch (...) {
        removeQuietly(staged);
        if (!switched)
            throw;
        // The restored book does not open: the book kept a moment ago goes
        // back. Without one the home is left without a book, as it was; a
        // before-restore file of an earlier restore is never put back.
        if (!kept) {
            removeQuietly(book);
            throw;
        }
        std::string failure = "数据恢复失败";
        try {
            throw;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
        }
        try {
            if (faultInjected("restore-putback-fails"))
                throw DbError("无法替换文件：" + book.string());
            keepAs(before, staged);
            renameOver(staged, book);
        } catch (const std::exception& e) {
            removeQuietly(staged);
            throw DbError(failure + "\n原数据库未能放回（" + e.what() + "），保留为：" + before.string());
        }
        throw;
    }
}

void restoreServerBook(const Settings& settings, const std::filesystem::path& dump) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dump, ec))
        throw NotABackupError("备份文件不存在：" + dump.string());
    {
        Database db = Database::connect(settings.server);
        if (db.userVersion() != 0)
            throw BookExistsError("服务器数据库已有账本，数据只能恢复到空的数据库：" + settings.server.display());
        auto tables = db.scalar("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'");
        if (tables && tables->toInt() != 0)
            throw BookExistsError("服务器数据库不是空的，数据只能恢复到空的数据库：" + settings.server.display());
    }
    // The connection made the book's collation already: every other item
    // of the dump is restored.
    char listName[] = "/tmp/korvane-restore-XXXXXX";
    const int listFd = ::mkstemp(listName);
    if (listFd < 0)
        throw DbError("数据恢复失败：无法创建临时文件：" + fileErrorCause(errno));
    ::close(listFd);
    const std::filesystem::path list = listName;
    try {
        runServerTool({"pg_restore", "--list", dump.string()}, settings.server, "数据恢复失败：备份文件无法读取", list);
        std::ifstream in(list);
        std::string items, line;
        while (std::getline(in, line))
            if (line.find(" COLLATION ") == std::string::npos)
                items += line + "\n";
        in.close();
        writeFileAtomically(list, items);
        runServerTool({"pg_restore", "--no-owner", "--no-privileges", "--single-transaction", "--exit-on-error",
                       "--use-list=" + list.string(), "--dbname=" + conninfoWithoutPassword(settings.server),
                       dump.string()},
                      settings.server, "数据恢复失败");
    } catch (...) {
        std::filesystem::remove(list);
        throw;
    }
    std::filesystem::remove(list);
    Database db = Database::connect(settings.server);
    checkLayout(db, dump.string());
    migrate(db);
}

} // namespace korvane
