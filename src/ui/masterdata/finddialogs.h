// The small modal find dialogs of the entry forms: addresses (TfrmFindAdd)
// and matters (TfrmFindJT) for the vehicle-use, operation and application
// entries, spare parts (TfrmFindPJ) for the repair entry. Enter or a double
// click on the grid picks the current row.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "core/masterdata/finders.h"
#include "ui/masterdata/targetfields.h"

class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

// The address and matter finders: they list the rows whose name or pinyin
// initials contain the search text and write the picked name into the field
// of the calling form that the target code names.
class NameFinderDialog : public QDialog {
    Q_OBJECT
public:
    // Set by the caller before the dialog is shown.
    void setSearchText(const QString& text) { searchText_ = text; }
    void setTargetCode(const QString& code) { targetCode_ = code; }
    void setTargets(const FinderTargets& targets) { targets_ = targets; }

    const QString& searchText() const { return searchText_; }
    const QString& targetCode() const { return targetCode_; }
    QTableWidget* grid() const { return grid_; }
    // The name picked last; empty before a pick or from an empty list.
    const QString& pickedName() const { return picked_; }

    // Lists the matching rows and gives the grid the focus (on showing).
    void FormShow();
    // Picks the current row: applies the target code, closes the dialog and
    // moves the focus on the calling form.
    void myLoad();

protected:
    NameFinderDialog(AppContext& ctx, Prompter& prompter, FinderKind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& ctx_;
    Prompter& prompter_;
    FinderKind kind_;
    QString searchText_;
    QString targetCode_;
    FinderTargets targets_;
    QString picked_;
    QTableWidget* grid_;
};

class TfrmFindAdd : public NameFinderDialog {
    Q_OBJECT
public:
    TfrmFindAdd(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmFindJT : public NameFinderDialog {
    Q_OBJECT
public:
    TfrmFindJT(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// The part finder: shows the parts the repair entry form found (see
// findParts) and hands back the line the picked part fills.
class TfrmFindPJ : public QDialog {
    Q_OBJECT
public:
    TfrmFindPJ(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The rows to offer, set before the dialog is shown.
    void setParts(std::vector<PartRow> parts);
    QTableWidget* grid() const { return grid_; }
    // The line of the picked part; empty when the dialog closed without a pick.
    const std::optional<PartLine>& picked() const { return picked_; }

    void FormShow();
    void myLoad();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<PartRow> parts_;
    std::optional<PartLine> picked_;
    QTableWidget* grid_;
};

} // namespace korvane
