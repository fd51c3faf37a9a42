// The driving report window: one car and an optional date range, "统计"
// fills the four sections (usage per driver, expenses, refuels, repairs)
// with their footers, "Excel" writes the last results into one sheet.
#pragma once

#include <QWidget>
#include <vector>

#include "core/reports/driving.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;

class TfrmBB_XC : public QWidget {
    Q_OBJECT
public:
    TfrmBB_XC(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // "统计": the four sections of the filter as it stands.
    void BitBtn1Click();
    // "Excel": the results of the last "统计".
    void BitBtn3Click();

    QCheckBox* dateTick() const { return dateTick_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }
    QCheckBox* carTick() const { return carTick_; }
    LookupBox* carBox() const { return car_; }
    QPushButton* queryButton() const { return query_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* exitButton() const { return exit_; }
    // Per section, in the report's order.
    QTableView* grid(int section) const { return grids_.at(static_cast<std::size_t>(section)); }
    const std::vector<QLabel*>& footer(int section) const { return footers_.at(static_cast<std::size_t>(section)); }
    const DrivingReport& report() const { return report_; }

private:
    void showReport(const DrivingReport& report);

    AppContext& ctx_;
    Prompter& prompter_;
    QCheckBox* dateTick_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* carTick_ = nullptr;
    LookupBox* car_ = nullptr;
    QPushButton* query_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* exit_ = nullptr;
    std::vector<QTableView*> grids_;
    std::vector<std::vector<QLabel*>> footers_;
    std::vector<QWidget*> footerRows_;
    DrivingReport report_;
};

} // namespace korvane
