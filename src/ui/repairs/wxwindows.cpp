/*
 * Builds the four repair list windows on the shared list window, each from its own list kind and
 * caption. Only the management window opens the entry form, modally, to change the current repair,
 * and only the print window adds an action of its own.
 */
#include "ui/repairs/wxwindows.h"

#include "core/repairs/wxkind.h"
#include "ui/base/prompter.h"
#include "ui/repairs/wxinwindow.h"

namespace korvane {

TfrmWX_M::TfrmWX_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, wxManageKind(), QStringLiteral("维修单管理"), parent) {
    setObjectName("TfrmWX_M");
    // The entry form modifies a repair by its number.
    modifyHandler = [this, &ctx, &prompter](std::int64_t) {
        TfrmWX_In form(ctx, prompter, this);
        form.setDocumentNumber(ss(currentValue("theNum")));
        return form.exec() == QDialog::Accepted;
    };
}

TfrmWX_Q::TfrmWX_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, wxQueryKind(), QStringLiteral("维修单查询"), parent) {
    setObjectName("TfrmWX_Q");
}

TfrmWX_P::TfrmWX_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, wxPrintKind(), QStringLiteral("维修单打印"), parent) {
    setObjectName("TfrmWX_P");
    // "打印" prints the current document, as the context item does.
    onAction(kWxPrintAction, [this](std::int64_t) {
        printCurrent();
        return false;
    });
}

TfrmWX_MX::TfrmWX_MX(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, wxLinesKind(), QStringLiteral("维修单明细查询"), parent) {
    setObjectName("TfrmWX_MX");
}

} // namespace korvane
