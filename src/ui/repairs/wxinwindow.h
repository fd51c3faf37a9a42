// The repair entry form: the header, the grid of 99 spare-part lines with
// the part search, the fees; a new document, or one to modify by number.
#pragma once

#include <QDialog>
#include <functional>

#include "core/masterdata/finders.h"
#include "core/printing/pagelayout.h"
#include "core/repairs/wxentry.h"
#include "ui/data/documentform.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class AppContext;
class EntryKeys;
class LookupBox;
class Prompter;
class PartCellDelegate;

class TfrmWX_In : public DocumentForm {
    Q_OBJECT
public:
    // The grid's columns; the part's ID is kept in the hidden last one.
    enum Column { RowNumber, Name, Unit, Price, Count, Amount, Remark, PartId, ColumnCount };

    TfrmWX_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The document to modify (its number); never set: a new one.
    void setDocumentNumber(const std::string& number);
    const std::string& documentNumber() const { return number_; }
    bool modifying() const { return modifying_; }
    // The number of the last new document saved.

    void myNew();
    void myLoad();
    void myStringLoad();
    // The part search of the line: its name cell as a name part or initials.
    void myFindPJ(int row);
    void mySumMoney();
    void myHJ();
    // "保存"
    void BitBtn1Click();
    // Enter in a grid cell (after an open editor has given back its text).
    void gridEnter(int row, int column);

    // The line of a grid row as it stands, and writing one into a row.
    RepairLine lineAt(int row) const;
    void putLine(int row, const RepairLine& line);

    QDateEdit* repairDate;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    QLineEdit* odometer;
    LookupBox* shop;
    QTableWidget* grid;
    QLineEdit* partsFee;
    QLineEdit* labour;
    QLineEdit* total;
    LookupBox* payMethod;
    QLineEdit* remark;
    QPushButton* saveButton;
    QPushButton* exitButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillOnOpen() override;
    friend class PartCellDelegate;
    RepairForm readForm() const;
    QWidget* widgetFor(const std::string& column) const;
    void fillFromPart(int row, const PartLine& part);
    // After every key in the grid: the row settled, the sums again.
    void settleRow(int row);
    void setCell(int row, int column, const QString& text);
    void goToCell(int row, int column);
    void carChosen(const QString& carNum);

    std::string number_;
    bool modifying_ = false;
    bool settling_ = false;
    PartCellDelegate* delegate_ = nullptr;
};

} // namespace korvane
