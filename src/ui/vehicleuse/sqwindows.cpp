/*
 * Builds the application list windows on DocListWindow, each with its own document kind. The
 * management window opens TfrmSQ_In on an ID to modify. The approval window binds approve and
 * cancel to its two actions and sends a text notice after an approval. The use window turns an
 * application into a prefilled TfrmDD_In, and the query and print windows only set their kind and
 * title.
 */
#include "ui/vehicleuse/sqwindows.h"

#include "core/book/appcontext.h"
#include "core/sms/sms.h"
#include "core/vehicleuse/sqkind.h"
#include "ui/base/prompter.h"
#include "ui/data/sheetloading.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/sqinwindow.h"

namespace korvane {

TfrmSQ_M::TfrmSQ_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, sqManageKind(), QStringLiteral("申请单管理"), parent) {
    setObjectName("TfrmSQ_M");
    modifyHandler = [this, &ctx, &prompter](std::int64_t id) {
        TfrmSQ_In form(ctx, prompter, this);
        form.setDocumentKey(id);
        return form.exec() == QDialog::Accepted;
    };
}

TfrmSQ_S::TfrmSQ_S(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, sqApproveKind(), QStringLiteral("申请单审核"), parent), ctx_(ctx),
      prompter_(prompter) {
    setObjectName("TfrmSQ_S");
    // The gateway and the account as they were when the program started.
    const SmsGateway gateway = ctx.settings.smsGateway();
    const SmsAccount account = smsAccountOf(ctx.session.organisation);
    sendNotice = [gateway, account](const SmsNotice& n) { return myPost(gateway, account, n.phone, n.message); };
    // Each action receives the current row's ID and returns the bool of approve or cancel.
    onAction(kApproveAction, [this](std::int64_t id) { return approve(id); });
    onAction(kCancelApprovalAction, [this](std::int64_t id) { return cancel(id); });
}

bool TfrmSQ_S::approve(std::int64_t id) {
    // An application that is already approved is refused before the clerk is asked anything, and
    // this refusal returns false.
    if (Refusal r = refuseIfApproved(ctx_.db, id, kApprovedNoApprove); r.refused()) {
        prompter_.message(this, qs(r.message));
        return false;
    }
    if (!prompter_.question(this, QStringLiteral("确认要审核吗？"), QStringLiteral("审核")))
        return false;
    const Approval a = approveApplication(ctx_.db, ctx_.session, id);
    if (a.refused()) {
        // Approved by another clerk since the list was read.
        prompter_.message(this, qs(a.message));
        // Returns true, unlike the refusal made before the question.
        return true;
    }
    if (a.notice) {
        // The approval stands whatever the gateway says; the window keeps
        // painting while it waits, and takes no input meanwhile.
        std::string result;
        runOffWindowThread([&] { result = sendNotice(*a.notice); });
        // Any reply text other than this one is shown to the clerk as it came back.
        if (result != "100")
            prompter_.message(this, qs(result));
    }
    return true;
}

bool TfrmSQ_S::cancel(std::int64_t id) {
    // Confirmation is the only gate before cancelApproval.
    if (!prompter_.question(this, QStringLiteral("确认要取消审核吗？"), QStringLiteral("取消审核")))
        return false;
    cancelApproval(ctx_.db, id);
    return true;
}

TfrmSQ_U::TfrmSQ_U(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, sqUseKind(), QStringLiteral("申请单用车"), parent), ctx_(ctx),
      prompter_(prompter) {
    setObjectName("TfrmSQ_U");
    showForm = [](QDialog& form) { return form.exec() == QDialog::Accepted; };
    onAction(kUseAction, [this](std::int64_t id) { return use(id); });
}

bool TfrmSQ_U::use(std::int64_t id) {
    // Only a clerk who may enter trips ("用车单录入 &I") turns an
    // application into one.
    if (!ctx_.session.visibility().visible("0200"))
        return false;
    // When tripFromApplication gives none, the action reports false without any message.
    std::optional<ApplicationTrip> made = tripFromApplication(ctx_.db, id);
    if (!made)
        return false;
    TfrmDD_In form(ctx_, prompter_, this);
    form.setFromApplication(made->number, made->trip);
    // The action's result is what showForm answers, which is true only when the trip form is
    // accepted.
    return showForm(form);
}

TfrmSQ_Q::TfrmSQ_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, sqQueryKind(), QStringLiteral("申请单查询"), parent) {
    setObjectName("TfrmSQ_Q");
}

TfrmSQ_P::TfrmSQ_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, sqPrintKind(), QStringLiteral("申请单打印"), parent) {
    setObjectName("TfrmSQ_P");
}

} // namespace korvane
