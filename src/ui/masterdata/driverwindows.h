// The driver windows: the register editor and query of personwindows.h
// configured with the driver register. The licence expiry shows as a plain
// field while browsing and as a date picker while a driver is typed or
// changed.
#pragma once

#include "ui/masterdata/personwindows.h"

namespace korvane {

// "驾驶员管理".
class TfrmDri : public RosterEditorWindow {
    Q_OBJECT
public:
    TfrmDri(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// "驾驶员查询": the shared list window over the driver query.
class TfrmDri_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmDri_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
