// korvane-admin: the headless companion of the desktop program.
//   init   creates the book of a home folder with its initial content
//   check  opens the book, checks its integrity, prints version and row counts
//   rekey  changes the database password (new password read from standard input)
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "core/data/home.h"
#include "core/data/settings.h"
#include "core/db/book.h"
#include "core/db/schema.h"

using namespace korvane;

namespace {

enum Exit { Ok = 0, Usage = 1, NoBook = 2, BadKey = 3, Damaged = 4, Failed = 5 };

int usage() {
    std::cerr << "用法: korvane-admin [--home 目录] init|check|rekey\n"
                 "  init   创建数据库（已存在时拒绝）\n"
                 "  check  检查数据库：完整性、版本、各表行数\n"
                 "  rekey  修改数据库密码（新密码从标准输入读取）\n";
    return Usage;
}

std::string readSecret(const char* prompt) {
    bool tty = ::isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::cerr << prompt << std::flush;
        ::tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int init(const HomeFolder& home, const Settings& settings) {
    createBook(home.databaseFile(), settings.databasePassword);
    // A fresh installation documents its settings in its own file.
    std::error_code ec;
    if (!std::filesystem::exists(home.settingsFile(), ec))
        settings.save(home.settingsFile());
    std::cout << "已创建数据库：" << home.databaseFile().string() << "\n";
    return Ok;
}

int check(const HomeFolder& home, const Settings& settings) {
    Database db = Database::open(home.databaseFile(), settings.databasePassword);
    int status = Ok;
    Query q = db.query("PRAGMA integrity_check");
    std::vector<std::string> problems;
    while (q.next())
        if (q.getText(0) != "ok")
            problems.push_back(q.getText(0));
    int version = db.userVersion();
    std::cout << "数据库：" << home.databaseFile().string() << "\n";
    std::cout << "版本：" << version << "（本程序：" << latestSchemaVersion() << "）\n";
    if (version != latestSchemaVersion()) {
        std::cout << "版本不符\n";
        status = Damaged;
    }
    for (const auto& t : schemaTables()) {
        try {
            auto n = db.scalar("SELECT count(*) FROM " + std::string(t.name));
            std::cout << t.name << "\t" << (n ? n->toInt() : 0) << "\n";
        } catch (const DbError& e) {
            std::cout << t.name << "\t缺少该表：" << e.what() << "\n";
            status = Damaged;
        }
    }
    if (problems.empty()) {
        std::cout << "完整性检查：正常\n";
    } else {
        for (const auto& p : problems)
            std::cout << "完整性检查：" << p << "\n";
        status = Damaged;
    }
    return status;
}

int rekey(const HomeFolder& home, Settings& settings) {
    std::string first = readSecret("新密码：");
    if (::isatty(STDIN_FILENO)) {
        std::string again = readSecret("确认新密码：");
        if (again != first) {
            std::cerr << "两次输入的密码不一致\n";
            return Usage;
        }
    }
    if (first.empty()) {
        std::cerr << "新密码不能为空\n";
        return Usage;
    }
    rekeyBook(home, settings, first);
    std::cout << "数据库密码已修改\n";
    return Ok;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> homeArg;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--home" && i + 1 < argc)
            homeArg = argv[++i];
        else if (a.rfind("--home=", 0) == 0)
            homeArg = a.substr(7);
        else if (a == "-h" || a == "--help")
            return usage(), Ok;
        else if (command.empty() && a[0] != '-')
            command = a;
        else
            return usage();
    }
    if (command.empty())
        return usage();
    HomeFolder home(resolveHome(processHomeInputs(homeArg)));
    try {
        Settings settings = Settings::load(home.settingsFile());
        if (command == "init")
            return init(home, settings);
        std::error_code ec;
        if (!std::filesystem::is_directory(home.root(), ec)) {
            std::cerr << "主文件夹不存在：" << home.root().string() << "\n";
            return NoBook;
        }
        if (!std::filesystem::exists(home.databaseFile(), ec)) {
            std::cerr << "数据库文件不存在：" << home.databaseFile().string() << "\n";
            return NoBook;
        }
        if (command == "check")
            return check(home, settings);
        if (command == "rekey")
            return rekey(home, settings);
        return usage();
    } catch (const WrongKeyError& e) {
        std::cerr << e.what() << "\n";
        return BadKey;
    } catch (const DbError& e) {
        std::cerr << e.what() << "\n";
        return Failed;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return Failed;
    }
}
