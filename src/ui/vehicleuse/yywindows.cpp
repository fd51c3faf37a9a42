/*
 * Defines the management, query and print windows for operation documents. Each passes its own
 * kind and title to DocListWindow. Only the management window sets modifyHandler, which opens
 * TfrmYY_In modally on the chosen ID.
 */
#include "ui/vehicleuse/yywindows.h"

#include "core/vehicleuse/yykind.h"
#include "ui/vehicleuse/yyinwindow.h"

namespace korvane {

TfrmYY_M::TfrmYY_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, yyManageKind(), QStringLiteral("营运单管理"), parent) {
    setObjectName("TfrmYY_M");
    // ctx and prompter are captured by reference, so they must outlive this window. The handler
    // returns true only when the dialog is accepted.
    modifyHandler = [this, &ctx, &prompter](std::int64_t id) {
        TfrmYY_In form(ctx, prompter, this);
        form.setDocumentKey(id);
        return form.exec() == QDialog::Accepted;
    };
}

TfrmYY_Q::TfrmYY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, yyQueryKind(), QStringLiteral("营运单查询"), parent) {
    setObjectName("TfrmYY_Q");
}

TfrmYY_P::TfrmYY_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, yyPrintKind(), QStringLiteral("营运单打印"), parent) {
    setObjectName("TfrmYY_P");
}

} // namespace korvane
