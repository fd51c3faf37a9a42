// korvane-admin: the headless companion of the desktop program. Every
// command but rekey and copy works on the book the home's korvane.ini names:
// the encrypted file, or a database on a PostgreSQL server.
//   --version  prints the program's version
//   init   creates the book with its initial content; with --sample it
//          also fills it (or an empty book that is there) with a small
//          fictional office and a month of its documents
//   check  opens the book (integrity of the file), prints version and row counts
//   rekey  changes the file book's key (new key read from standard input)
//   reset-password  sets a user's login password (read from standard input)
//   print  writes the printed forms of documents into a PDF file
//   copy --to DIR  copies the file book into the empty server database of
//          the home folder DIR
//   sms-balance  asks the SMS gateway for the account's balance
//   sms-send PHONE TEXT  sends one text message through the gateway
//          (both with the account of the book's organisation settings and
//          the gateway of korvane.ini, so an office can check them)
//   import persons|drivers|cars|expenses|refuels FILE [--user NAME]
//          [--date yyyy-MM-dd]  fills a register from a spreadsheet, all of
//          it or (on a bad row) nothing
//   export WINDOW [--from D] [--to D] [--filter 'CAPTION=VALUE' ...]
//          (--xlsx FILE | --tsv)  a list window's export (a report, a
//          query window) without the window
//   backup DIR  writes today's backup of the book into the folder (the file
//          book encrypted under its key, the server book as a pg_dump file)
//   restore FILE [--key KEY]  puts a backup of the file book in place of the
//          book (the program must be closed); a backup under an older key
//          is asked for that key on standard input, so that it stays out of
//          the process list (or given it with --key), and gets the current
//          one
//   restore --server FILE  restores a server backup into the empty server
//          database of korvane.ini
#include <QGuiApplication>
#include <sqlcipher/sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "core/access/users.h"
#include "core/book/home.h"
#include "core/files/instancelock.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/book/bookcopy.h"
#include "core/book/version.h"
#include "core/costs/costimports.h"
#include "core/maintenance/backup.h"
#include "core/schema/schema.h"
#include "core/data/lookups.h"
#include "core/masterdata/sheetimport.h"
#include "core/printing/printforms.h"
#include "core/samplebook/samplebook.h"
#include "core/sms/sms.h"
#include "core/spreadsheet/reader.h"
#include "exportcommand.h"
#include "painter/pagepainter.h"

using namespace korvane;

namespace {

enum Exit {
    Ok = 0,
    Usage = 1,
    NoBook = 2,
    BadKey = 3,
    Damaged = 4,
    Failed = 5,
    NothingToPrint = 6,
    Busy = 7,       // the program (or another korvane-admin) holds the home
    NoSuchUser = 8, // reset-password: no user of that name
    HasBook = 9,    // init, copy: the database already holds a book
    SmsFailed = 10, // sms-balance, sms-send: the gateway said no, or could not be reached
    BadSheet = 11,  // import: rows that cannot be imported; nothing stored
    NotABackup = 12, // restore: the file is no book, is damaged, or the key does not open it; nothing changed
};

bool onServer(const Settings& settings) { return settings.engine == DatabaseEngine::PostgreSql; }

int usage() {
    std::cerr << "用法: korvane-admin [--home 目录] init|check|rekey|reset-password|print|copy|import|export|backup|restore|sms-balance|sms-send ...\n"
                 "      korvane-admin --version | --help\n"
                 "  init [--sample]\n"
                 "         创建数据库（已存在时拒绝）；--sample 再填入示例数据（一个虚构的单位和上个月的各类单据，\n"
                 "         已有的空账本也可以填入；已有车辆、人员或单据的账本拒绝）\n"
                 "  check  检查数据库：完整性、版本、各表行数\n"
                 "  rekey  修改数据库密码（新密码从标准输入读取；软件须先退出；仅用于数据库文件）\n"
                 "  reset-password 用户名\n"
                 "         重设用户的登录密码（从标准输入读取；留空则为默认密码）\n"
                 "  print 类别 (--num 单号 | --all) --pdf 文件\n"
                 "         把单据打印到PDF文件；类别：DD FY JY CZ WX YY SQ YB\n"
                 "  copy --to 目标主文件夹\n"
                 "         把数据库文件复制到目标主文件夹 korvane.ini 所指的空的服务器数据库\n"
                 "  sms-balance\n"
                 "         用单位设置的短信账号查询短信余额\n"
                 "  sms-send 手机号 短信内容\n"
                 "         用单位设置的短信账号发送一条短信\n"
                 "  import persons|drivers|cars|expenses|refuels 文件 [--user 用户名] [--date yyyy-MM-dd]\n"
                 "         从表格文件（.xls .xlsx .csv）导入人员、驾驶员、车辆、费用单或加油单；\n"
                 "         --date 代替登录日期（默认今天），--user 是单据的录入人（默认系统管理员）；\n"
                 "         有一行不能导入时列出全部错误，什么也不导入\n"
                 "  export 窗口 [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--filter '查询条件=值' ...] [--by 统计的项]\n"
                 "         (--xlsx 文件 | --tsv)\n"
                 "         不开窗口导出报表或查询窗口的列表（与窗口的 Excel 相同）；--from/--to 是第一个日期范围，\n"
                 "         --filter 勾选该查询条件（条件名中的空格可省略），--tsv 把表格和合计打印到标准输出；\n"
                 "         --by 是统计窗口的统计的项（缺省为窗口的默认项）；不带窗口名时列出可导出的窗口\n"
                 "  backup 目录\n"
                 "         把数据库备份到目录中的 日期.edb（同名的旧备份在新备份完成后才被替换）\n"
                 "  restore 备份文件 [--key 备份的数据库密码]\n"
                 "         用备份替换数据库文件（软件须先退出）；原数据库保留为 Data/db.edb.before-restore；\n"
                 "         备份的数据库密码与现在的不同时，不写 --key 就从标准输入读取（密码不出现在进程列表中），\n"
                 "         恢复后改为现在的密码\n"
                 "  restore --server 备份文件\n"
                 "         把服务器数据库的备份恢复到 korvane.ini 所指的空的服务器数据库\n";
    return Usage;
}

// What `print` was asked to do.
struct PrintRequest {
    DocumentKind kind{};
    std::optional<std::string> number; // one document; none with --all
    std::string pdf;
};

// Reads "KIND (--num N | --all) --pdf FILE"; a refusal is written to the
// error stream and gives no request.
std::optional<PrintRequest> parsePrint(const std::vector<std::string>& args) {
    PrintRequest r;
    std::optional<std::string> kindCode;
    bool all = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--num" || a == "--pdf") {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                std::cerr << (a == "--num" ? "缺少单号：--num 后面要写单号\n"
                                           : "缺少文件名：--pdf 后面要写文件名\n");
                return std::nullopt;
            }
            if (a == "--num")
                r.number = args[++i];
            else
                r.pdf = args[++i];
        } else if (a == "--all") {
            all = true;
        } else if (!kindCode && !a.empty() && a[0] != '-') {
            kindCode = a;
        } else {
            std::cerr << "无法识别的参数：" << a << "\n";
            return std::nullopt;
        }
    }
    if (!kindCode) {
        std::cerr << "缺少单据类别：DD FY JY CZ WX YY SQ YB\n";
        return std::nullopt;
    }
    auto kind = documentKindFromCode(*kindCode);
    if (!kind) {
        std::cerr << "未知的单据类别：" << *kindCode << "（可用：DD FY JY CZ WX YY SQ YB）\n";
        return std::nullopt;
    }
    r.kind = *kind;
    if (all == r.number.has_value()) {
        std::cerr << "请指定 --num 单号 或 --all（二者选一）\n";
        return std::nullopt;
    }
    if (r.pdf.empty()) {
        std::cerr << "缺少文件名：--pdf 文件\n";
        return std::nullopt;
    }
    return r;
}

int print(const HomeFolder& home, const Settings& settings, const PrintRequest& request) {
    Database db = onServer(settings) ? openBook(home, settings, false)
                                     : Database::openForReading(home.databaseFile(), settings.databasePassword);
    Filter where;
    if (request.number)
        where.equals("theNum", *request.number);
    PageLayout layout = printDocuments(db, request.kind, where);
    const std::string code(documentKindCode(request.kind));
    if (layout.pages.empty()) {
        if (request.number)
            std::cerr << "没有可打印的单据：" << code << " 单号 " << *request.number << "\n";
        else
            std::cerr << "没有可打印的单据：" << code << "\n";
        return NothingToPrint;
    }
    // Fonts and painting need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless runs have no session folder; that is no news to the user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith(QStringLiteral("QStandardPaths:")))
            return;
        std::cerr << message.toStdString() << "\n";
    });
    int argc = 1;
    char name[] = "korvane-admin";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    writePdf(layout, QString::fromStdString(request.pdf));
    std::cout << "已生成PDF文件：" << request.pdf << "（" << layout.pages.size() << " 页）\n";
    return Ok;
}

// What `import` was asked to do.
struct ImportRequest {
    const SheetImportDef* def = nullptr;
    std::filesystem::path file;
    Date date = today();
    std::string user = kAdminUserName; // who enters the documents
};

// Reads "persons|drivers|cars FILE [--date yyyy-MM-dd]"; a refusal is
// written to the error stream and gives no request.
std::optional<ImportRequest> parseImport(const std::vector<std::string>& args) {
    ImportRequest r;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string> dateText;
        if (a == "--date") {
            if (i + 1 >= args.size()) {
                std::cerr << "缺少日期：--date 后面要写 yyyy-MM-dd\n";
                return std::nullopt;
            }
            dateText = args[++i];
        } else if (a.rfind("--date=", 0) == 0) {
            dateText = a.substr(7);
        } else if (a == "--user" || a.rfind("--user=", 0) == 0) {
            const bool joined = a.size() > 6;
            if (!joined && i + 1 >= args.size()) {
                std::cerr << "缺少用户名：--user 后面要写用户名\n";
                return std::nullopt;
            }
            r.user = joined ? a.substr(7) : args[++i];
            if (r.user.empty()) {
                std::cerr << "缺少用户名：--user 后面要写用户名\n";
                return std::nullopt;
            }
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "无法识别的参数：" << a << "\n";
            return std::nullopt;
        } else {
            words.push_back(a);
        }
        if (dateText) {
            auto d = parseDate(*dateText);
            if (!d || *d < kFirstEntryDate || *d > kLastEntryDate) {
                std::cerr << "日期无效：" << *dateText << "（应为 yyyy-MM-dd）\n";
                return std::nullopt;
            }
            r.date = *d;
        }
    }
    if (words.size() != 2 || words[1].empty()) {
        std::cerr << "用法：import persons|drivers|cars|expenses|refuels 文件 [--user 用户名] [--date yyyy-MM-dd]\n";
        return std::nullopt;
    }
    r.def = sheetImportByName(words[0]);
    if (!r.def)
        r.def = costImportByName(words[0]);
    if (!r.def) {
        std::cerr << "未知的导入类别：" << words[0] << "（可用：persons drivers cars expenses refuels）\n";
        return std::nullopt;
    }
    r.file = words[1];
    return r;
}

// The import of the dialogs, without a window: the count message, or every
// problem of the sheet and nothing stored.
int importRegister(const HomeFolder& home, const Settings& settings, const ImportRequest& request) {
    Database db = openBook(home, settings, false);
    // Documents name the user who entered them: one the book knows.
    const std::vector<UserRow> users = request.def->storeRows ? listUsers(db) : std::vector<UserRow>{};
    if (request.def->storeRows &&
        std::none_of(users.begin(), users.end(), [&](const UserRow& u) { return u.name == request.user; })) {
        std::cerr << "没有这个用户：" << request.user << "\n";
        return NoSuchUser;
    }
    const SheetData sheet = readSheet(request.file, request.def->sheetName);
    LookupLists lists(db); // tells the other clerks' programs what to reload
    Session session;
    session.currentUser = request.user;
    session.loginDate = request.date;
    const SheetImportResult result = importSheet(db, &lists, *request.def, sheet, session);
    if (!result.problems.empty()) {
        std::cerr << problemsText(result.problems) << "\n";
        return BadSheet;
    }
    std::cout << importDoneText(*request.def, result.stored) << "\n";
    return Ok;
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

int init(const HomeFolder& home, const Settings& settings);

// Fills the book with the sample office; HasBook when it holds data already.
int fillSample(Database& db, const Settings& settings) {
    const Date day = today();
    if (Refusal r = fillSampleBook(db, day, settings.defaultUserPassword); r.refused()) {
        std::cerr << r.message << "\n";
        return HasBook;
    }
    std::cout << "已填入示例数据：" << formatDate(addMonths(Date{day.year, day.month, 1}, -1)).substr(0, 7)
              << " 的各类单据\n";
    return Ok;
}

// init --sample: a new book gets its sample at once; a book that is there
// gets it only while it is empty.
int initSample(const HomeFolder& home, const Settings& settings) {
    if (onServer(settings)) {
        Database db = openServerBook(settings, true);
        std::cout << "服务器上的账本：" << settings.server.display() << "\n";
        return fillSample(db, settings);
    }
    std::error_code exists;
    if (!std::filesystem::exists(home.databaseFile(), exists)) {
        if (int status = init(home, settings); status != Ok)
            return status;
    }
    Database db = openBook(home, settings, false);
    return fillSample(db, settings);
}

int init(const HomeFolder& home, const Settings& settings) {
    if (onServer(settings)) {
        Database db = Database::connect(settings.server);
        createServerBook(db);
        std::cout << "已在服务器上创建账本：" << settings.server.display() << "\n";
        return Ok;
    }
    std::error_code exists;
    if (std::filesystem::exists(home.databaseFile(), exists)) {
        std::cerr << "数据库文件已存在：" << home.databaseFile().string() << "\n";
        return HasBook;
    }
    createBook(home.databaseFile(), settings.databasePassword);
    // A fresh installation documents its settings in its own file.
    std::error_code ec;
    if (!std::filesystem::exists(home.settingsFile(), ec))
        settings.save(home.settingsFile());
    std::cout << "已创建数据库：" << home.databaseFile().string() << "\n";
    return Ok;
}

// Prints the schema version and the rows of every table; Damaged when the
// version is not this program's or a table is missing.
int reportVersionAndRows(Database& db, int version) {
    int status = Ok;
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
    return status;
}

// The server keeps its own pages whole; the check reads the book as it is,
// without bringing its tables up to date.
int checkServer(const Settings& settings) {
    Database db = Database::connect(settings.server);
    std::cout << "服务器数据库：" << settings.server.display() << "\n";
    const int version = db.userVersion();
    if (version == 0) {
        std::cerr << "数据库服务器上没有账本：" << settings.server.display()
                  << "\n新建账本请用 korvane-admin init，或用 korvane-admin copy --to 复制数据库文件。\n";
        return NoBook;
    }
    return reportVersionAndRows(db, version);
}

int check(const HomeFolder& home, const Settings& settings) {
    Database db = Database::openForReading(home.databaseFile(), settings.databasePassword);
    int status = Ok;
    std::vector<std::string> problems;
    int version = 0;
    try {
        Query q = db.query("PRAGMA integrity_check");
        while (q.next())
            if (q.getText(0) != "ok")
                problems.push_back(q.getText(0));
        version = db.userVersion();
    } catch (const DbError& e) {
        // A page the engine cannot even read (it fails its checksum, which
        // the engine reports as a plain error) is damage, not a failure of
        // the check; a busy book, a read error or no memory is neither.
        const int primary = e.code() & 0xff;
        for (int notDamage : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_IOERR, SQLITE_NOMEM, SQLITE_CANTOPEN, SQLITE_FULL,
                              SQLITE_INTERRUPT})
            if (primary == notDamage)
                throw;
        std::cout << "数据库：" << home.databaseFile().string() << "\n";
        std::cout << "完整性检查：数据库文件已损坏（" << e.what() << "）\n";
        return Damaged;
    }
    std::cout << "数据库：" << home.databaseFile().string() << "\n";
    status = reportVersionAndRows(db, version);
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

int resetPassword(const HomeFolder& home, const Settings& settings, const std::string& userName) {
    std::string password = readSecret("新密码（留空则为默认密码）：");
    if (::isatty(STDIN_FILENO) && !password.empty()) {
        if (readSecret("确认新密码：") != password) {
            std::cerr << "两次输入的密码不一致\n";
            return Usage;
        }
    }
    if (password.empty())
        password = settings.defaultUserPassword;
    Database db = openBook(home, settings, false);
    PasswordOutcome out = resetUserPassword(db, userName, password);
    if (!out.ok) {
        std::cerr << out.message << "\n";
        return out.focus == PasswordOutcome::Focus::None ? NoSuchUser : Usage;
    }
    std::cout << out.message << "\n";
    return Ok;
}

// Copies the file book of `home` into the server database that the
// korvane.ini of `targetHome` names. The caller holds the source home's lock,
// so nobody changes the book while it is read.
int copy(const HomeFolder& home, const Settings& settings, const std::filesystem::path& targetHome) {
    const HomeFolder target(targetHome);
    std::error_code ec;
    if (!std::filesystem::exists(target.settingsFile(), ec)) {
        std::cerr << "目标主文件夹没有 korvane.ini：" << target.settingsFile().string()
                  << "\n请先在其中写好服务器数据库的设置（[Database] Engine=postgresql）。\n";
        return Usage;
    }
    const Settings targetSettings = Settings::load(target.settingsFile());
    if (!onServer(targetSettings)) {
        std::cerr << "目标主文件夹的 korvane.ini 没有指定服务器数据库（[Database] Engine=postgresql）："
                  << target.settingsFile().string() << "\n";
        return Usage;
    }
    Database source = Database::openForReading(home.databaseFile(), settings.databasePassword);
    Database server = Database::connect(targetSettings.server);
    std::cout << "从 " << home.databaseFile().string() << " 复制到服务器数据库 " << targetSettings.server.display()
              << "\n";
    copyBookToServer(source, server, [](const CopiedTable& t) {
        std::cout << t.table << "\t" << t.rows << "\n" << std::flush;
    });
    std::cout << "复制完成，各表行数与金额合计核对无误\n";
    return Ok;
}

// The SMS gateway of korvane.ini with the account of the book's
// organisation settings: the balance (no arguments) or one message (phone
// and text). The result text is printed as the desktop program shows it.
int sms(const HomeFolder& home, const Settings& settings, const std::vector<std::string>& message) {
    SmsAccount account;
    {
        Database db = onServer(settings) ? openBook(home, settings, false)
                                         : Database::openForReading(home.databaseFile(), settings.databasePassword);
        account = smsAccountOf(loadOrganisation(db));
    }
    if (message.empty()) {
        const std::string balance = mySMS_YE(settings.smsGateway(), account);
        std::cout << balance << "\n";
        return balance.rfind("错误", 0) == 0 ? SmsFailed : Ok;
    }
    const std::string result = myPost(settings.smsGateway(), account, message[0], message[1]);
    std::cout << result << "\n";
    return result == "100" ? Ok : SmsFailed;
}

// What `restore` was asked to do.
struct RestoreRequest {
    std::filesystem::path file;
    std::optional<std::string> key; // the backup's key, when it is not the book's
    bool server = false;
};

std::optional<RestoreRequest> parseRestore(const std::vector<std::string>& args) {
    RestoreRequest r;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--server") {
            r.server = true;
        } else if (a == "--key") {
            if (i + 1 >= args.size()) {
                std::cerr << "缺少密码：--key 后面要写备份的数据库密码\n";
                return std::nullopt;
            }
            r.key = args[++i];
        } else if (a.rfind("--key=", 0) == 0) {
            r.key = a.substr(6);
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "无法识别的参数：" << a << "\n";
            return std::nullopt;
        } else {
            words.push_back(a);
        }
    }
    if (words.size() != 1 || words[0].empty()) {
        std::cerr << "用法：restore 备份文件 [--key 备份的数据库密码] | restore --server 备份文件\n";
        return std::nullopt;
    }
    if (r.server && r.key) {
        std::cerr << "--key 只用于数据库文件的备份\n";
        return std::nullopt;
    }
    r.file = words[0];
    return r;
}

int backup(const HomeFolder& home, const Settings& settings, const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::cerr << "备份目录不存在：" << folder.string() << "\n";
        return Usage;
    }
    // The export writes through the book's own connection: opened for
    // writing, read only.
    Database db = onServer(settings) ? Database::connect(settings.server)
                                     : Database::open(home.databaseFile(), settings.databasePassword);
    const std::filesystem::path target = backupPath(folder.string(), today());
    backupBook(db, settings, target);
    std::cout << "数据备份成功：" << target.string() << "\n";
    return Ok;
}

// The caller holds the home's lock.
int restore(const HomeFolder& home, const Settings& settings, const RestoreRequest& request) {
    if (request.server) {
        restoreServerBook(settings, request.file);
        std::cout << "数据恢复成功：" << settings.server.display() << "\n";
        return Ok;
    }
    std::string key = request.key.value_or(settings.databasePassword);
    try {
        checkBackupFile(request.file, key);
    } catch (const BackupKeyError& e) {
        if (request.key)
            throw;
        // korvane.ini's key may have changed since the backup was made.
        std::cerr << e.what() << "\n";
        key = readSecret("备份的数据库密码：");
        if (key.empty())
            throw;
    }
    restoreBook(home, settings, request.file, key);
    std::cout << "数据恢复成功：" << home.databaseFile().string() << "\n原数据库保留为："
              << beforeRestoreFile(home).string() << "\n";
    return Ok;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> homeArg;
    std::string command;
    std::vector<std::string> commandArgs; // what follows `print`
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--home" && i + 1 < argc)
            homeArg = argv[++i];
        else if (a.rfind("--home=", 0) == 0)
            homeArg = a.substr(7);
        else if (a == "-h" || a == "--help")
            return usage(), Ok;
        else if (a == "--version") {
            std::cout << "korvane-admin " << programVersion() << "\n";
            return Ok;
        }
        else if (command.empty() && !a.empty() && a[0] != '-')
            command = a;
        else if (command == "print" || command == "reset-password" || command == "copy" || command == "import" ||
                 command == "sms-send" || command == "init" || command == "export" ||
                 command == "backup" || command == "restore")
            commandArgs.push_back(a);
        else
            return usage();
    }
    if (command.empty())
        return usage();
    std::optional<PrintRequest> printRequest;
    if (command == "print" && !(printRequest = parsePrint(commandArgs)))
        return Usage;
    if (command == "reset-password" && commandArgs.size() != 1)
        return usage();
    const bool sample = command == "init" && commandArgs == std::vector<std::string>{"--sample"};
    if (command == "init" && !commandArgs.empty() && !sample)
        return usage();
    if (command == "sms-send" && (commandArgs.size() != 2 || commandArgs[0].empty()))
        return usage();
    std::optional<ImportRequest> importRequest;
    if (command == "import" && !(importRequest = parseImport(commandArgs)))
        return Usage;
    std::optional<ExportCommand> exportCommand;
    if (command == "export" && !(exportCommand = parseExportCommand(commandArgs)))
        return Usage;
    std::optional<RestoreRequest> restoreRequest;
    if (command == "restore" && !(restoreRequest = parseRestore(commandArgs)))
        return Usage;
    if (command == "backup" && (commandArgs.size() != 1 || commandArgs[0].empty()))
        return usage();
    std::filesystem::path copyTarget;
    if (command == "copy") {
        if (commandArgs.size() == 2 && commandArgs[0] == "--to" && !commandArgs[1].empty())
            copyTarget = commandArgs[1];
        else if (commandArgs.size() == 1 && commandArgs[0].rfind("--to=", 0) == 0 && commandArgs[0].size() > 5)
            copyTarget = commandArgs[0].substr(5);
        else
            return usage();
    }
    const std::vector<std::string> known = {"init",   "check",       "rekey",   "reset-password", "print",
                                            "copy",   "import",      "sms-balance", "sms-send", "export",
                                            "backup", "restore"};
    if (std::find(known.begin(), known.end(), command) == known.end())
        return usage();
    HomeFolder home(resolveHome(processHomeInputs(homeArg)));
    try {
        Settings settings = Settings::load(home.settingsFile());
        const bool server = onServer(settings);
        if (server && command == "rekey") {
            std::cerr << "rekey 只用于数据库文件；服务器数据库的密码在服务器上修改，"
                         "再写入 korvane.ini 的 [Database] ServerPassword\n";
            return Usage;
        }
        if (server && command == "copy") {
            std::cerr << "copy 复制的是数据库文件：--home 须是使用数据库文件的主文件夹，"
                         "而它的 korvane.ini 指定的是服务器数据库\n";
            return Usage;
        }
        if (command == "restore" && server != restoreRequest->server) {
            std::cerr << (server ? "korvane.ini 指定的是服务器数据库：请用 restore --server 备份文件\n"
                                 : "restore --server 只用于服务器数据库（korvane.ini 的 [Database] Engine=postgresql）\n");
            return Usage;
        }
        if (!server && settings.databasePassword.find_first_not_of(" \t\r\n") == std::string::npos) {
            std::cerr << kBlankKeyMessage << "\n";
            return BadKey;
        }
        std::error_code ec;
        if (command != "init" && !std::filesystem::is_directory(home.root(), ec)) {
            std::cerr << "主文件夹不存在：" << home.root().string() << "\n";
            return NoBook;
        }
        if (command == "rekey")
            return rekey(home, settings); // takes the lock itself
        // The commands that create or open the book finish an interrupted
        // re-key first when the program is not running. check and print may
        // run beside the program; init needs the home to itself.
        // A copy reads the whole book: nobody may change it meanwhile. A
        // server home has no file to recover.
        std::optional<InstanceLock> lock;
        lock.emplace(home.dataDir());
        if (lock->held()) {
            if (!server)
                recoverInterruptedRekey(home, settings);
        } else if (command == "init" || command == "reset-password" || command == "copy" || command == "import" ||
                   command == "restore") {
            // A password set while a rekey copies the book would be lost at
            // its switch, like one set in the running program.
            std::cerr << lock->refusal() << "\n";
            return lock->state() == InstanceLock::State::Busy ? Busy : Failed;
        }
        if (command == "init")
            return sample ? initSample(home, settings) : init(home, settings);
        // A restore replaces a missing book too (that is what backups are for).
        if (command == "restore")
            return restore(home, settings, *restoreRequest);
        if (!server && !std::filesystem::exists(home.databaseFile(), ec)) {
            std::cerr << "数据库文件不存在：" << home.databaseFile().string() << "\n";
            return NoBook;
        }
        // Beside a running program, a check holds no lock.
        if (command == "check" || command == "print" || command == "sms-balance" || command == "sms-send" ||
            command == "export" || command == "backup")
            lock.reset();
        if (command == "backup")
            return backup(home, settings, commandArgs.front());
        if (command == "sms-balance" || command == "sms-send")
            return sms(home, settings, commandArgs);
        if (command == "check")
            return server ? checkServer(settings) : check(home, settings);
        if (command == "copy")
            return copy(home, settings, copyTarget);
        if (command == "reset-password")
            return resetPassword(home, settings, commandArgs.front());
        if (command == "import")
            return importRegister(home, settings, *importRequest);
        if (command == "export") {
            Database db = onServer(settings) ? openBook(home, settings, false)
                                             : Database::openForReading(home.databaseFile(), settings.databasePassword);
            return runExportCommand(db, *exportCommand) ? Ok : Usage;
        }
        return print(home, settings, *printRequest);
    } catch (const NotABackupError& e) {
        std::cerr << e.what() << "\n";
        return NotABackup;
    } catch (const BookBusyError& e) {
        std::cerr << e.what() << "\n";
        return Busy;
    } catch (const BookExistsError& e) {
        std::cerr << e.what() << "\n";
        return HasBook;
    } catch (const NoBookError& e) {
        std::cerr << e.what() << "\n";
        return NoBook;
    } catch (const WrongKeyError& e) {
        std::cerr << e.what() << "\n";
        return BadKey;
    } catch (const DbError& e) {
        std::cerr << e.what() << "\n";
        return Failed;
    } catch (const SpreadsheetError& e) {
        std::cerr << e.what() << "\n";
        return Failed;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return Failed;
    }
}
