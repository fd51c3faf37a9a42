// The fifteen lookup-table editors. Each is the shared editor configured by
// its row of the descriptor table (core/masterdata/lookuptables.h); a member
// adds only its published list refresh, Ref or myRef.
#pragma once

#include "ui/masterdata/lookupeditor.h"

namespace korvane {

// Each editor passes its own class name as windowClass, and the base constructor needs a
// descriptor row of exactly that name.
class TfrmSType : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSType(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSType", parent) {}
    // Ref only republishes the protected refreshList under a public name, so code outside the
    // class can reload the list.
    void Ref() { refreshList(); }
};

class TfrmSAdd : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSAdd(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSAdd", parent) {}
    void Ref() { refreshList(); }
};

class TfrmSDType : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSDType(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSDType", parent) {}
    void Ref() { refreshList(); }
};

class TfrmSJT : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSJT(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSJT", parent) {}
    void Ref() { refreshList(); }
};

class TfrmSFY : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSFY(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSFY", parent) {}
    void Ref() { refreshList(); }
};

class TfrmSOil : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSOil(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSOil", parent) {}
    // The same refresh as Ref elsewhere, published as myRef; callers of this class and the next
    // six must use that name.
    void myRef() { refreshList(); }
};

class TfrmSCType : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSCType(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSCType", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSPJ : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSPJ(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSPJ", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSXLC : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSXLC(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSXLC", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSJYZ : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSJYZ(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSJYZ", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSCNum : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSCNum(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSCNum", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSYType : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSYType(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSYType", parent) {}
    void myRef() { refreshList(); }
};

class TfrmSGuests : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSGuests(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSGuests", parent) {}
    void myRef() { refreshList(); }
};

// Differs from its neighbours only in its descriptor name and in publishing Ref.
class TfrmSFleet : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmSFleet(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmSFleet", parent) {}
    void Ref() { refreshList(); }
};

// Uses the same shared editor and descriptor lookup as the others, with Ref as its refresh.
class TfrmDepartment : public LookupEditorWindow {
    Q_OBJECT
public:
    TfrmDepartment(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)
        : LookupEditorWindow(ctx, prompter, "TfrmDepartment", parent) {}
    void Ref() { refreshList(); }
};

} // namespace korvane
