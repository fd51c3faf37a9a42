// The repair management, query and print windows (with the pane of the
// current document's lines) and the line query.
#pragma once

#include "ui/data/doclistwindow.h"

namespace korvane {

class TfrmWX_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmWX_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmWX_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmWX_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmWX_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmWX_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmWX_MX : public DocListWindow {
    Q_OBJECT
public:
    TfrmWX_MX(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
