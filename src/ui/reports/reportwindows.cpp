/*
 * Gives a report window the report's list kind and caption as its title, and the report's window
 * class as its object name.
 */
#include "ui/reports/reportwindows.h"

#include "ui/base/prompter.h"

namespace korvane {

ReportWindow::ReportWindow(AppContext& ctx, Prompter& prompter, const Report& report, QWidget* parent)
    : DocListWindow(ctx, prompter, report.list, qs(std::string(report.caption)), parent) {
    setObjectName(qs(std::string(report.windowClass)));
}

} // namespace korvane
