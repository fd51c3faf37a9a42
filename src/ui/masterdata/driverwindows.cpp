/*
 * Constructs the driver windows: the roster editor configured with driverRoster(), and the shared
 * list window over the driver query.
 */
#include "ui/masterdata/driverwindows.h"

#include "core/masterdata/drivers.h"

namespace korvane {

TfrmDri::TfrmDri(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RosterEditorWindow(ctx, prompter, driverRoster(), parent) {}

TfrmDri_Q::TfrmDri_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, driverQueryKind(), QStringLiteral("驾驶员查询"), parent) {
    setObjectName("TfrmDri_Q");
}

} // namespace korvane
