// The vehicle-use management, query and print windows: the shared document
// list window over the vehicle-use list.
#pragma once

#include "ui/data/doclistwindow.h"

namespace korvane {

class TfrmDD_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmDD_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmDD_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmDD_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmDD_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmDD_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
