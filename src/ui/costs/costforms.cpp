/*
 * Helpers the cost entry forms share: a fleet box wired to a car box, the save and exit button
 * row, and a chained tab order.
 */
#include "ui/costs/costforms.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/entryfields.h"
#include "ui/data/lookupbox.h"

namespace korvane {

void narrowCarsByFleet(QWidget* form, AppContext& ctx, Prompter& prompter, LookupBox* fleet, LookupBox* car) {
    FleetAndDepartment{fleet, car, nullptr, nullptr}.connectTo(form, ctx, prompter);
}

void showFleetAndCar(QWidget* form, AppContext& ctx, Prompter& prompter, LookupBox* fleet, LookupBox* car,
                     const std::string& fleetName, const std::string& carNum) {
    FleetAndDepartment{fleet, car, nullptr, nullptr}.show(form, ctx, prompter, fleetName, carNum, {}, {});
}

// save and exit are out-parameters. Both buttons are children of form, so the form owns them. Only
// exit is connected here, so the caller must connect save itself.
QHBoxLayout* saveAndExitRow(QDialog* form, QPushButton*& save, QPushButton*& exit) {
    save = new QPushButton(QStringLiteral("保存"), form);
    save->setObjectName("BitBtn1");
    exit = new QPushButton(QStringLiteral("退出"), form);
    exit->setObjectName("BitBtn2");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(exit);
    // Exit rejects the dialog, so a form run with exec returns Rejected.
    QObject::connect(exit, &QPushButton::clicked, form, &QDialog::reject);
    return row;
}

// Each widget tabs to the next one. A list of fewer than two widgets sets no order.
void chainTabOrder(const std::vector<QWidget*>& order) {
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace korvane
