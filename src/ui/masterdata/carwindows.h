// The car management window TfrmCar_M ("车辆管理") and the car query window
// TfrmCar_Q ("车辆查询"). The rules live in core/masterdata/cars.h; these
// windows collect what is typed and chosen and show what comes back.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/masterdata/cars.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/recordeditor.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;

class TfrmCar_M : public RowEditor<CarRow> {
    Q_OBJECT
public:
    TfrmCar_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The published operations besides those of every editor.
    void Ref();
    // true: the browse display (stored values in plain fields); false: the
    // edit display (date pickers and pick lists in place of the date and
    // list fields).
    void myBool(bool display);
    void I1Click(); // 图片管理: TfrmPic_M for the current car
    void V1Click(); // 查看图片: TfrmPic_V for the current car
    void L1Click(); // 图片列表: TfrmPic_List

    // How the picture windows are shown (modal); tests replace it to look
    // at them.
    std::function<void(QDialog&)> runDialog = [](QDialog& d) { d.exec(); };

    bool browseDisplay() const { return browseDisplay_; }
    QString currentPlate() const;

    QTableWidget* grid() const { return grid_; }
    QGroupBox* detailsBox() const { return details_; }
    // The plain field of a column (every column has one).
    QLineEdit* field(std::string_view column) const;
    QDateEdit* datePicker(std::string_view column) const;
    LookupBox* pickList(std::string_view column) const;
    QMenu* contextMenu() const { return menu_; }

protected:
    void readRows() override { rows_ = register_.list(); }
    bool isNamed(int row) const override { return !at(row).values[0].empty(); }
    void fillRow(int row, bool empty) override;
    void showCurrent() override;
    void clearFields() override;
    QWidget* firstField() const override;
    QWidget* fieldOf(const std::string& column) const override;
    Refusal store(int row, std::int64_t& id) override;
    Refusal remove(std::int64_t id) override;
    bool enterModify(int row) override;
    void stateShown(State state) override { myBool(state == State::Browse); }
    void gridFilled() override;
    void afterSave() override;

private:
    void buildUi();
    QWidget* buildDetails();
    CarValues typedValues() const;

    CarRegister register_;
    bool browseDisplay_ = true;
    // The plate rename of the last save, which the pictures follow.
    std::string renamedFrom_, renamedTo_;

    QGroupBox* details_ = nullptr;
    std::vector<QLineEdit*> fields_;      // aligned with carColumns()
    std::vector<QStackedWidget*> stacks_; // null for a column without an edit control
    std::map<std::string, QDateEdit*, std::less<>> dates_;
    std::map<std::string, LookupBox*, std::less<>> lists_;
    QMenu* menu_ = nullptr;
};

// "车辆查询": the shared list window over the car query (carQueryKind()).
class TfrmCar_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmCar_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
    // "Excel", by the name the car windows give it.
    QPushButton* excelButton() const { return exportButton(); }
};

} // namespace korvane
