/*
 * Three list windows over the vehicle-use documents, each a DocListWindow with its own document
 * kind and title. Only the management window adds behaviour: its modifyHandler opens TfrmDD_In
 * modally on the chosen ID.
 */
#include "ui/vehicleuse/ddwindows.h"

#include "core/vehicleuse/ddkind.h"
#include "ui/vehicleuse/ddinwindow.h"

namespace korvane {

TfrmDD_M::TfrmDD_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ddManageKind(), QStringLiteral("用车单管理"), parent) {
    setObjectName("TfrmDD_M");
    // Reports true only when the entry form closes as accepted.
    modifyHandler = [this, &ctx, &prompter](std::int64_t id) {
        TfrmDD_In form(ctx, prompter, this);
        form.setDocumentKey(id);
        return form.exec() == QDialog::Accepted;
    };
}

TfrmDD_Q::TfrmDD_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ddQueryKind(), QStringLiteral("用车单查询"), parent) {
    setObjectName("TfrmDD_Q");
}

TfrmDD_P::TfrmDD_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ddPrintKind(), QStringLiteral("用车单打印"), parent) {
    setObjectName("TfrmDD_P");
}

} // namespace korvane
