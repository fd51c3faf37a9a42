// What the cost entry forms share: the fleet that narrows the car list,
// the 保存/退出 row and the tab order.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "core/data/lookups.h"

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;

// Choosing a fleet gives the car box that fleet's cars (no fleet: every car).
void narrowCarsByFleet(QWidget* form, AppContext& ctx, Prompter& prompter, LookupBox* fleet, LookupBox* car);
// Shows a stored fleet and car, the car list narrowed as choosing would.
void showFleetAndCar(QWidget* form, AppContext& ctx, Prompter& prompter, LookupBox* fleet, LookupBox* car,
                     const std::string& fleetName, const std::string& carNum);

// "保存" and "退出" (BitBtn1, BitBtn2) right-aligned in a row.
QHBoxLayout* saveAndExitRow(QDialog* form, QPushButton*& save, QPushButton*& exit);

// The tab order of the widgets, in the order given.
void chainTabOrder(const std::vector<QWidget*>& order);

} // namespace korvane
