// The fuel-subsidy entry form and its management, query and print windows.
#pragma once

#include <QDialog>
#include <functional>

#include "core/printing/pagelayout.h"
#include "core/repairs/ybentry.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/documentform.h"
#include "ui/data/entryfields.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class EntryKeys;
class LookupBox;

class TfrmYB_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmYB_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The document to modify (its ID); 0 or never set: a new one.
    void setDocumentKey(std::int64_t id) { key_ = id; }
    std::int64_t documentKey() const { return key_; }

    void myNew();
    void myLoad();
    // "保存"
    void BitBtn1Click();

    QDateEdit* subsidyDate;
    LookupBox* department;
    LookupBox* person;
    QLineEdit* amount;
    LookupBox* payMethod;
    QLineEdit* remark;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    SubsidyForm readForm() const;
    ColumnFields columnFields() const;
    // The persons of the department shown; the person chosen is given up.
    void departmentChosen(const QString& name);

    std::int64_t key_ = 0;
};

class TfrmYB_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmYB_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmYB_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmYB_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmYB_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmYB_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
