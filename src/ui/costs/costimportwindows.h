// The expense and refuel sheet imports: the import dialog of the registers
// with the documents' description.
#pragma once

#include "core/costs/costimports.h"
#include "ui/masterdata/importwindows.h"

namespace korvane {

// "费用单导入"
class TfrmFY_D : public SheetImportWindow {
public:
    TfrmFY_D(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : SheetImportWindow(ctx, prompter, expenseImport(), parent) {}
};

// "加油单导入"
class TfrmJY_D : public SheetImportWindow {
public:
    TfrmJY_D(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : SheetImportWindow(ctx, prompter, refuelImport(), parent) {}
};

} // namespace korvane
