// The import dialogs: one window for every register a sheet can fill
// (persons TfrmP_D, drivers TfrmDri_D, cars TfrmCar_D here; the expense
// and refuel imports TfrmFY_D, TfrmJY_D in ui/costs with their own
// description).
// "打开" reads the sheet on a worker thread and shows it; "导入" runs the
// core import, with a progress dialog that can cancel a long sheet, and
// shows either the count or the sheet's problems in a window the clerk can
// copy them from.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "core/masterdata/sheetimport.h"
#include "core/spreadsheet/reader.h"

class QGroupBox;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTableView;

namespace korvane {

class AppContext;
class Prompter;
class SheetTableModel;

class SheetImportWindow : public QDialog {
    Q_OBJECT
public:
    SheetImportWindow(AppContext& ctx, Prompter& prompter, const SheetImportDef& def, QWidget* parent = nullptr);
    ~SheetImportWindow() override;

    // Sheets of at least this many rows are imported under a progress
    // dialog with a cancel button.
    static constexpr std::size_t kProgressFromRows = 1000;

    // Asks for the file "打开" reads; an empty text when the user gives up.
    // Tests replace it.
    std::function<QString()> openFile;
    // Called at every step of the progress dialog (tests cancel there).
    std::function<void()> whileImporting;

    void Button1Click(); // 打开
    void BitBtn1Click(); // 导入

    const SheetImportDef& def() const { return def_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* exitButton() const { return exit_; }
    QGroupBox* dataGroup() const { return dataGroup_; }
    QTableView* grid() const { return grid_; }
    // While "导入" runs on a long sheet, else null.
    QProgressDialog* progressDialog() const { return progress_; }
    // The window listing the last refused sheet's problems, or null.
    QDialog* problemsWindow() const { return problems_; }
    QPlainTextEdit* problemsList() const { return problemsList_; }

private:
    void showProblems(const std::vector<ImportProblem>& problems);

    AppContext& ctx_;
    Prompter& prompter_;
    const SheetImportDef& def_;
    std::shared_ptr<const SheetData> sheet_;
    SheetTableModel* model_;
    QGroupBox* dataGroup_;
    QTableView* grid_;
    QPushButton* open_;
    QPushButton* import_;
    QPushButton* exit_;
    QProgressDialog* progress_ = nullptr;
    QDialog* problems_ = nullptr;
    QPlainTextEdit* problemsList_ = nullptr;
};

// "人员导入"
class TfrmP_D : public SheetImportWindow {
public:
    TfrmP_D(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : SheetImportWindow(ctx, prompter, personImport(), parent) {}
};

// "驾驶员导入"
class TfrmDri_D : public SheetImportWindow {
public:
    TfrmDri_D(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : SheetImportWindow(ctx, prompter, driverImport(), parent) {}
};

// "车辆导入"
class TfrmCar_D : public SheetImportWindow {
public:
    TfrmCar_D(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : SheetImportWindow(ctx, prompter, carImport(), parent) {}
};

} // namespace korvane
