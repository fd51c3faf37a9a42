// The operation document management, query and print windows.
#pragma once

#include "ui/data/doclistwindow.h"

namespace korvane {

// The only one of the three windows whose constructor gives a modify handler, opening the entry
// form on a chosen document.
class TfrmYY_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmYY_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// Differs from the print window only in the kind and title it passes to DocListWindow.
class TfrmYY_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmYY_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmYY_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmYY_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
