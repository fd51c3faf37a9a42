// The list window every family shares: a filter group built from the
// family's DocKind, "查询", a grid that reads rows as it scrolls, and a
// footer with the count and the totals. What else it offers (modify and
// delete, the spreadsheet export, the print selection, the actions) is the
// description's; what acts on the current row needs a list with a row id.
#pragma once

#include <map>

#include <QWidget>
#include <functional>
#include <vector>

#include "core/data/doclist.h"
#include "core/printing/printforms.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;
class ResultModel;

class DocListWindow : public QWidget {
    Q_OBJECT
public:
    // The window keeps its own copy of the description.
    DocListWindow(AppContext& ctx, Prompter& prompter, DocKind kind, const QString& caption,
                  QWidget* parent = nullptr);

    // Runs the list and the totals again with the filter of the last "查询".
    void myRef();
    // Gives a filter row a value and ticks it, as the clerk would (another
    // window opening this one on a chosen value); query() then runs it.
    void setFilterValue(int row, const QString& value);
    // "查询": the filter as it stands.
    void runQuery();

    // What "修改 &M" does with the current row's ID (the family's entry form);
    // it returns true when the document was saved.
    std::function<bool(std::int64_t id)> modifyHandler;

    // For tests and the family's windows.
    QCheckBox* filterBox(int row) const { return rows_[static_cast<std::size_t>(row)].box; }
    // The row's option box (null when the row has none).
    QCheckBox* filterOption(int row) const { return rows_[static_cast<std::size_t>(row)].option; }
    QWidget* filterControl(int row) const { return rows_[static_cast<std::size_t>(row)].control; }
    QDateEdit* rangeTo(int row) const { return rows_[static_cast<std::size_t>(row)].to; }
    QPushButton* queryButton() const { return query_; }
    // "Excel" or else "打印" (null when the window offers neither).
    QPushButton* actionButton() const { return export_ ? export_ : print_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* printButton() const { return print_; }
    QMenu* contextMenu() const { return menu_; }
    QPushButton* exitButton() const { return exit_; }
    QTableView* grid() const { return grid_; }
    ResultModel* model() const { return model_; }
    // The detail pane's rows (null without a pane or before a query).
    ResultModel* detailModel() const { return detailModel_; }
    QLabel* countLabel() const { return count_; }
    const std::vector<QLabel*>& totalLabels() const { return totalLabels_; }
    const Filter& filter() const { return filter_; }
    const DocKind& kind() const { return kind_; }
    bool queried() const { return queried_; }
    // The ID of the current row, or 0 on an empty list or one without ids.
    std::int64_t currentId() const;
    // Makes the document with that ID the current row, if it is listed.
    void selectDocument(std::int64_t id);
    // The current row's value of the list column with that expression
    // (empty on an empty list or when the query has no such column).
    QString currentValue(std::string_view expr) const;

    // The handler of one of the description's actions; it gets the current
    // document's id and returns whether it changed something (the list is
    // then read again with that document selected).
    void onAction(std::string_view id, std::function<bool(std::int64_t)> handler);
    QPushButton* actionButtonFor(std::string_view id) const;

    void modifyCurrent();
    void deleteCurrent();
    void exportList();
    void printList();
    void printCurrent();
    // The forms "打印" shows: the listed documents, or those of the filter.
    PageLayout printLayout(const Filter& filter) const;

signals:
    // A query ran and the grid and the footer show its result.
    void listShown();

protected:
    // The list a query runs: the window's description, or one a window
    // derives from its own controls (the statistics' chosen item). It must
    // keep the description's filter rows and totals, which the window built
    // its controls and footer from; the list, the footer and the export then
    // follow the description of the last query until the next one.
    virtual DocKind queryKind() const { return kind_; }
    // The column of buttons beside the filter group, and the place under
    // the grid (above the footer) for a window's own widgets.
    QVBoxLayout* buttonColumn() const { return buttons_; }
    void addUnderGrid(QWidget* widget);

private:
    struct Row {
        QCheckBox* box = nullptr;
        QWidget* control = nullptr; // QDateEdit (from), LookupBox, QLineEdit, QComboBox, or the radios' holder
        QDateEdit* to = nullptr;
        QButtonGroup* radios = nullptr;
        QCheckBox* option = nullptr;
    };
    void buildFilters(QWidget* group);
    std::vector<FilterValue> filterValues() const;
    bool hasRows() const;
    // The hidden row id's column; -1 when the rows have none (a grouped list).
    int idColumn() const;
    bool rowsHaveIds() const;

    AppContext& ctx_;
    Prompter& prompter_;
    DocKind kind_;
    QVBoxLayout* buttons_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    std::vector<Row> rows_;
    void refreshDetail();
    QTableView* detailGrid_ = nullptr;
    ResultModel* detailModel_ = nullptr;
    void runAction(const ListAction& action);
    std::map<std::string, std::function<bool(std::int64_t)>, std::less<>> actionHandlers_;
    std::map<std::string, QPushButton*, std::less<>> actionButtons_;
    QPushButton* query_;
    QPushButton* export_ = nullptr;
    QPushButton* print_ = nullptr;
    std::map<std::string, QAction*, std::less<>> actionItems_;
    void enableActions();
    QPushButton* exit_;
    QTableView* grid_;
    ResultModel* model_ = nullptr;
    QLabel* count_;
    std::vector<QLabel*> totalLabels_;
    QMenu* menu_;
    Filter filter_;
    bool queried_ = false;
    bool exporting_ = false; // an export runs: no new query until it ends
};

} // namespace korvane
