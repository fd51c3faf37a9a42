#include "ui/masterdata/driverwindows.h"

#include "core/masterdata/drivers.h"

namespace korvane {

TfrmDri::TfrmDri(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RosterEditorWindow(ctx, prompter, driverRoster(), parent) {}

TfrmDri_Q::TfrmDri_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RosterQueryWindow(ctx, prompter, driverRoster(), parent) {}

} // namespace korvane
