// The frame of every document entry form: filled once when it is first
// shown (a new document, or the one to modify) — a window restored after
// minimising keeps what was typed —, the keyboard of an entry form, the
// preview of a new document's printed form, and the rule that documents
// saved before the clerk left with 退出 still count (the caller then
// refreshes its list).
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "core/book/appcontext.h"
#include "core/printing/pagelayout.h"
#include "core/printing/printforms.h"
#include "core/text/refusal.h"
#include "ui/base/guard.h"
#include "ui/data/entryfields.h"
#include "ui/data/entrykeys.h"

namespace korvane {

class AppContext;
class EntryKeys;
class Prompter;

class DocumentForm : public QDialog {
    Q_OBJECT
public:
    DocumentForm(AppContext& ctx, Prompter& prompter, QWidget* parent);

    // Shows a new document's printed form; tests replace it.
    std::function<void(const PageLayout&)> previewer;
    // Whether a document was saved since the form was opened.
    bool savedSome() const { return savedSome_; }
    EntryKeys* keys() const { return keys_; }
    // The number of the last new document saved in the form.
    const std::string& newNumber() const { return newNumber_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // What the form shows when it opens (myNew or myLoad).
    virtual void fillOnOpen() = 0;
    // Call at the end of the constructor, once every field exists.
    void finishFields();
    // "保存": runs the save (guarded); a stored document counts, a new one's
    // number is kept for its printed form; then the refusal with its field,
    // or the message, the preview of a new document and the question whether
    // to go on — going on fills the form anew, as when it opened.
    template <class Row>
    void saveDocument(bool modification, const std::function<Saved<Row>()>& save, const QString& word,
                      ColumnFields fields, DocumentKind printed) {
        Saved<Row> saved;
        if (!guarded(this, prompter_, ctx_.log, [&] { saved = save(); }))
            return;
        savedSome_ = savedSome_ || saved.stored();
        if (saved.stored() && !modification)
            newNumber_ = saved.row.number;
        afterDocumentSave(this, prompter_, ctx_.log, saved, modification,
                          {word, std::move(fields),
                           [this, printed] {
                               return printDocuments(ctx_.db, printed, Filter().equals("theNum", newNumber_));
                           },
                           previewer,
                           [this] {
                               fillOnOpen();
                               keys_->markClean();
                           }});
    }

    AppContext& ctx_;
    Prompter& prompter_;
    EntryKeys* keys_ = nullptr;
    bool savedSome_ = false;
    std::string newNumber_;

private:
    bool initialised_ = false;
};

} // namespace korvane
