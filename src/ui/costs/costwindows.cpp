/*
 * Constructors of the nine cost list windows. Each passes its list description and title to
 * DocListWindow and sets an object name equal to its class name. Only the expense management
 * window installs a modify handler.
 */
#include "ui/costs/costwindows.h"

#include "core/costs/costkinds.h"
#include "ui/costs/fyinwindow.h"

namespace korvane {

TfrmFY_M::TfrmFY_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, fyManageKind(), QStringLiteral("费用单管理"), parent) {
    setObjectName("TfrmFY_M");
    // Modifying an expense opens a modal TfrmFY_In on that document's ID, and the handler reports
    // true only when the form was accepted. The form lives on the stack, so it is destroyed when
    // the handler returns.
    modifyHandler = [this, &ctx, &prompter](std::int64_t id) {
        TfrmFY_In form(ctx, prompter, this);
        form.setDocumentKey(id);
        return form.exec() == QDialog::Accepted;
    };
}

// The query and print windows add nothing beyond their list description and title.
TfrmFY_Q::TfrmFY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, fyQueryKind(), QStringLiteral("费用单查询"), parent) {
    setObjectName("TfrmFY_Q");
}

TfrmFY_P::TfrmFY_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, fyPrintKind(), QStringLiteral("费用单打印"), parent) {
    setObjectName("TfrmFY_P");
}

// The refuel and top-up management windows set no modify handler here.
TfrmJY_M::TfrmJY_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, jyManageKind(), QStringLiteral("加油单管理"), parent) {
    setObjectName("TfrmJY_M");
}

TfrmJY_Q::TfrmJY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, jyQueryKind(), QStringLiteral("加油单查询"), parent) {
    setObjectName("TfrmJY_Q");
}

TfrmJY_P::TfrmJY_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, jyPrintKind(), QStringLiteral("加油单打印"), parent) {
    setObjectName("TfrmJY_P");
}

TfrmCZ_M::TfrmCZ_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, czManageKind(), QStringLiteral("加油卡储值管理"), parent) {
    setObjectName("TfrmCZ_M");
}

TfrmCZ_Q::TfrmCZ_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, czQueryKind(), QStringLiteral("加油卡储值查询"), parent) {
    setObjectName("TfrmCZ_Q");
}

TfrmCZ_P::TfrmCZ_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, czPrintKind(), QStringLiteral("加油卡储值打印"), parent) {
    setObjectName("TfrmCZ_P");
}

} // namespace korvane
