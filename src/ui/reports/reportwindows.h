// The document report windows: the list window over a report's grouped
// list, with "统计" and "Excel".
#pragma once

#include "core/reports/reportkinds.h"
#include "ui/data/doclistwindow.h"

namespace korvane {

// The list window for one report; all the behaviour comes from the report's list kind.
class ReportWindow : public DocListWindow {
    Q_OBJECT
public:
    ReportWindow(AppContext& ctx, Prompter& prompter, const Report& report, QWidget* parent = nullptr);
};

// Each generated class looks up its report by its own class name, so the name must match a
// report's entry; the result is dereferenced without a check.
#define KORVANE_REPORT_WINDOW(Class)                                                     \
    class Class : public ReportWindow {                                                   \
    public:                                                                               \
        Class(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)             \
            : ReportWindow(ctx, prompter, *findReport(#Class), parent) {}                 \
    };
// Six report windows, one per document kind.
KORVANE_REPORT_WINDOW(TfrmBB_DD)
KORVANE_REPORT_WINDOW(TfrmBB_FY)
KORVANE_REPORT_WINDOW(TfrmBB_WX)
KORVANE_REPORT_WINDOW(TfrmBB_JY)
KORVANE_REPORT_WINDOW(TfrmBB_YY)
KORVANE_REPORT_WINDOW(TfrmBB_YB)
#undef KORVANE_REPORT_WINDOW

} // namespace korvane
