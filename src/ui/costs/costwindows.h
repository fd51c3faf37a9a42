// The management, query and print windows of expenses, refuels and
// top-ups, each one list description shown by the one list window.
#pragma once

#include "ui/data/doclistwindow.h"

namespace korvane {

// Expense management list. Its constructor installs the handler that opens a row for modifying.
// Each class here adds only a constructor, and Q_OBJECT gives each its own class name at run time.
class TfrmFY_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmFY_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Expense query list.
class TfrmFY_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmFY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Expense print list.
class TfrmFY_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmFY_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Refuel management list, with no modify handler of its own.
class TfrmJY_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmJY_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Refuel query list.
class TfrmJY_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmJY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Refuel print list.
class TfrmJY_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmJY_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Fuel-card top-up management list.
class TfrmCZ_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmCZ_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Top-up query list.
class TfrmCZ_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmCZ_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Top-up print list.
class TfrmCZ_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmCZ_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
