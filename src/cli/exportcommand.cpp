/*
 * Turns the words after "export" into an ExportCommand and writes the chosen window's list, either
 * as text on standard output or as an .xlsx file. parseExportCommand collects the date range, the
 * caption=value filters, the statistic item and the choice of output. runExportCommand then picks
 * one route: a statistics window by its item, the driving report through its own report, or any
 * other name through the table of exportable lists. A refusal, including a ListRequestError for a
 * filter that does not fit, prints its reason on the error stream and yields nullopt or false.
 */
#include "exportcommand.h"

#include <iostream>

#include "core/access/users.h"
#include "core/data/docexport.h"
#include "core/statistics/statistics.h"

namespace korvane {

namespace {

// "--name VALUE" or "--name=VALUE" at args[i]; moves i past the value.
std::optional<std::string> option(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size())
            return std::nullopt;
        // The separate form uses the next argument as the value and moves the caller's loop index
        // past it. A name with nothing after it gives nullopt, which the caller reports.
        return args[++i];
    }
    // The caller has checked isOption, so the name here is followed by '=', which the +1 skips.
    // For example, "--to=2024-05-31" gives "2024-05-31".
    return a.substr(name.size() + 1);
}

bool isOption(const std::string& a, std::string_view name) {
    // A '=' must follow the name directly, so "--fromX" does not match "--from". "--from=" does
    // match, and its empty value is refused later.
    return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

// Lists the windows, one tab-separated line each: the exportable lists, then the driving report,
// then each statistic with a note that it takes --by.
std::string windowList() {
    std::string out;
    for (const ExportableList& e : exportableLists())
        out += "  " + std::string(e.windowClass) + "\t" + std::string(e.caption) + "\n";
    out += "  " + std::string(kDrivingReportClass) + "\t" + std::string(kDrivingReportCaption) + "\n";
    for (const Statistic& s : statistics())
        out += "  " + std::string(s.windowClass) + "\t" + std::string(s.caption) + "（--by 统计的项）\n";
    return out;
}

} // namespace

std::optional<ExportCommand> parseExportCommand(const std::vector<std::string>& args) {
    ExportCommand c;
    bool tsv = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool matched = false;
        for (std::string_view name : {"--from", "--to", "--filter", "--xlsx", "--by"}) {
            if (!isOption(a, name))
                continue;
            auto value = option(args, i, name);
            // An empty value is refused, whether it is written as "--xlsx=" or as "--xlsx ''".
            if (!value || value->empty()) {
                std::cerr << "缺少 " << name << " 的值\n";
                return std::nullopt;
            }
            if (name == "--filter") {
                const auto eq = value->find('=');
                // A '=' in first position would leave an empty caption, so it is refused. The
                // value after the '=' may be empty. Repeated filters are kept in order.
                if (eq == std::string::npos || eq == 0) {
                    std::cerr << "--filter 应写作 '查询条件=值'：" << *value << "\n";
                    return std::nullopt;
                }
                c.request.filters.emplace_back(value->substr(0, eq), value->substr(eq + 1));
            } else if (name == "--xlsx") {
                c.xlsx = *value;
            } else if (name == "--by") {
                c.by = *value;
            } else {
                auto d = parseDate(*value);
                if (!d) {
                    std::cerr << "日期无效：" << *value << "（应为 yyyy-MM-dd）\n";
                    return std::nullopt;
                }
                (name == "--from" ? c.request.from : c.request.to) = d;
            }
            matched = true;
            break;
        }
        if (matched)
            continue;
        if (a == "--tsv") {
            tsv = true;
        } else if (c.windowClass.empty() && !a.empty() && a[0] != '-') {
            c.windowClass = a;
        } else {
            std::cerr << "无法识别的参数：" << a << "\n";
            return std::nullopt;
        }
    }
    if (c.windowClass.empty()) {
        std::cerr << "缺少窗口名，可导出的窗口：\n" << windowList();
        return std::nullopt;
    }
    // Exactly one output is allowed: giving both --tsv and --xlsx, or neither, is refused.
    if (tsv == c.xlsx.has_value()) {
        std::cerr << "请指定 --xlsx 文件 或 --tsv（二者选一）\n";
        return std::nullopt;
    }
    return c;
}

// The driving report of one car: its four sections as blocks of one sheet.
bool exportDriving(Database& db, const ExportCommand& command) {
    DrivingReport report;
    try {
        report = drivingReport(db, drivingFilterOf(command.request));
    } catch (const ListRequestError& e) {
        std::cerr << kDrivingReportClass << "（" << kDrivingReportCaption << "）：" << e.what() << "\n";
        return false;
    }
    // A refused report prints its own message followed by a hint to filter by plate.
    if (report.refusal.refused()) {
        std::cerr << report.refusal.message << "（--filter '车牌号=...'）\n";
        return false;
    }
    if (!command.xlsx) {
        std::cout << drivingReportText(report) << std::flush;
        return true;
    }
    exportDrivingReport(report, loadOrganisation(db).name, *command.xlsx);
    std::cout << "已导出：" << command.xlsx->string() << "\n";
    return true;
}

// A list window's export: the filter of the request over the window's list.
bool exportList(Database& db, const DocKind& kind, std::string_view windowClass, std::string_view caption,
                const ExportCommand& command) {
    Filter filter;
    try {
        filter = buildFilter(kind, requestedFilterValues(kind, command.request));
    } catch (const ListRequestError& e) {
        std::cerr << windowClass << "（" << caption << "）：" << e.what() << "\n";
        return false;
    }
    if (!command.xlsx) {
        std::cout << listText(db, kind, filter) << std::flush;
        return true;
    }
    exportDocumentList(db, kind, filter, loadOrganisation(db).name, *command.xlsx);
    std::cout << "已导出：" << command.xlsx->string() << "\n";
    return true;
}

bool runExportCommand(Database& db, const ExportCommand& command) {
    // Statistics windows are checked first, because only they accept --by.
    if (const Statistic* s = findStatistic(command.windowClass)) {
        // The item by its caption; a statistics window that is given none
        // groups by its default, as it opens.
        const std::string item = command.by.value_or(std::string(s->defaultItem));
        std::string items;
        for (const StatisticItem& i : s->items) {
            // The caption must match exactly. On a miss, the loop has built the available captions
            // joined by "、" for the message, such as "A、B".
            if (i.caption == item)
                return exportList(db, statisticKind(*s, item), s->windowClass, s->caption, command);
            items += (items.empty() ? "" : "、") + std::string(i.caption);
        }
        std::cerr << s->windowClass << "（" << s->caption << "）：没有统计的项“" << item << "”（可用：" << items
                  << "）\n";
        return false;
    }
    if (command.by) {
        std::cerr << "--by 只用于统计窗口（TfrmTJ_...）\n";
        return false;
    }
    // The driving report is matched by its class before the list table is searched.
    if (command.windowClass == kDrivingReportClass)
        return exportDriving(db, command);
    const ExportableList* list = findExportableList(command.windowClass);
    if (!list) {
        std::cerr << "没有可导出的窗口：" << command.windowClass << "，可导出的窗口：\n" << windowList();
        return false;
    }
    return exportList(db, *list->kind, list->windowClass, list->caption, command);
}

} // namespace korvane
