/*
 * Implements the entry-form frame. The preview defaults to the print preview, and the form is
 * filled only on the first showing after each close. A save made earlier in the opening turns any
 * close into acceptance.
 */
#include "ui/data/documentform.h"

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/data/entrykeys.h"
#include "ui/printing/printpreview.h"

namespace korvane {

DocumentForm::DocumentForm(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    previewer = [this](const PageLayout& layout) { showPrintPreview(ctx_, prompter_, layout, this); };
}

void DocumentForm::finishFields() {
    keys_ = new EntryKeys(this, prompter_);
}

void DocumentForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_)
        return;
    initialised_ = true;
    guarded(this, prompter_, ctx_.log, [&] { fillOnOpen(); });
    // keys_ must already exist here (finishFields), so the freshly filled fields start clean even
    // when filling failed.
    keys_->markClean();
}

void DocumentForm::done(int result) {
    // Clearing the flag makes the next showing fill the form anew.
    initialised_ = false;
    QDialog::done(savedSome_ ? QDialog::Accepted : result);
}

} // namespace korvane
