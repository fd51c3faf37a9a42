// The application lists: the management, approval and use windows (with a
// fleet filter and column) and the query and print windows (without).
#pragma once

#include "core/data/doclist.h"

namespace korvane {

// "修改 &M" and "删除 &D"; approved applications are refused.
const DocKind& sqManageKind();
// "审核"/"审核 &S" and "取消审核 &Q"; the approval radio pair, "否" at open.
const DocKind& sqApproveKind();
// Approved applications not yet used; "用车"/"用车 &U".
const DocKind& sqUseKind();
// Every application, filtered also by approval and use; export / print.
const DocKind& sqQueryKind();
const DocKind& sqPrintKind();

// The ids of the actions the approval and use windows give handlers.
inline constexpr std::string_view kApproveAction = "approve";
inline constexpr std::string_view kCancelApprovalAction = "cancel-approval";
inline constexpr std::string_view kUseAction = "use";

} // namespace korvane
