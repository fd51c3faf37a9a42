// The frame of every document entry form: filled once when it is first
// shown (a new document, or the one to modify) — a window restored after
// minimising keeps what was typed —, the keyboard of an entry form, the
// preview of a new document's printed form, and the rule that documents
// saved before the clerk left with 退出 still count (the caller then
// refreshes its list).
#pragma once

#include <QDialog>
#include <functional>

#include "core/printing/pagelayout.h"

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

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // What the form shows when it opens (myNew or myLoad).
    virtual void fillOnOpen() = 0;
    // Call at the end of the constructor, once every field exists.
    void finishFields();

    AppContext& ctx_;
    Prompter& prompter_;
    EntryKeys* keys_ = nullptr;
    bool savedSome_ = false;

private:
    bool initialised_ = false;
};

} // namespace korvane
