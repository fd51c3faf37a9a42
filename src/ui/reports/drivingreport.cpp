/*
 * Builds the driving report window: a filter row with a tickable date range and a car, three
 * buttons, and one group box per section, each a read-only grid over a model with a row of footer
 * labels under it. "统计" checks the fields, runs the report for the filter, and on success keeps it
 * and rebuilds each section's model and footer; a refusal from the report is shown and leaves the
 * last results in place. "Excel" stays disabled until a report has been shown and then writes the
 * kept report.
 */
#include "ui/reports/drivingreport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/data/doclist.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/editorbar.h"
#include "ui/data/entryfields.h"
#include "ui/data/exporting.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/gridcolumns.h"
#include "ui/data/lookupbox.h"

namespace korvane {

namespace {

// The group boxes before the first "统计"; the captions then come with the
// report.
const char* const kSectionCaptions[] = {"用车统计", "费用记录", "加油记录", "维修记录"};

// Both ends of the range carry the same field name.
QDateEdit* reportDate(QWidget* parent, const QDate& date) {
    auto* e = new DateEdit(date, parent);
    e->setFieldName(QStringLiteral("行车日期"));
    e->setMinimumWidth(120);
    return e;
}

} // namespace

TfrmBB_XC::TfrmBB_XC(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmBB_XC");
    setWindowTitle(QStringLiteral("行车报表"));

    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* filters = new QHBoxLayout(group);
    dateTick_ = new QCheckBox(QStringLiteral("行车日期"), group);
    from_ = reportDate(group, toQDate(rangeStart(ctx_.session.loginDate)));
    to_ = reportDate(group, toQDate(ctx_.session.loginDate));
    carTick_ = new QCheckBox(QStringLiteral("车  牌  号"), group);
    guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Car); });
    car_ = namedLookup(ctx_, LookupList::Car, QStringLiteral("车牌号"), group);
    car_->setMinimumWidth(120);
    filters->addWidget(dateTick_);
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("至："), group));
    filters->addWidget(to_);
    filters->addSpacing(24);
    filters->addWidget(carTick_);
    filters->addWidget(car_);
    filters->addStretch();
    // The first date ticks the range, the second does not; a chosen car
    // ticks its box, which only shows that a car is chosen: the car always
    // filters.
    connect(from_, &QDateEdit::dateChanged, dateTick_, [this] { dateTick_->setChecked(true); });
    connect(car_, &LookupBox::chosen, carTick_, [this] { carTick_->setChecked(true); });

    query_ = new QPushButton(QStringLiteral("统计"), this);
    query_->setObjectName("BitBtn1");
    export_ = new QPushButton(QStringLiteral("Excel"), this);
    export_->setObjectName("BitBtn3");
    // Disabled until a "统计" succeeds, so an enabled button always has a kept report to write.
    export_->setEnabled(false);
    exit_ = new QPushButton(QStringLiteral("退出"), this);
    exit_->setObjectName("BitBtn2");
    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    for (QPushButton* b : {query_, export_, exit_})
        top->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // grids_, footers_ and footerRows_ grow together, one entry per caption, so index s names the
    // same section in all three.
    for (const char* caption : kSectionCaptions) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), this);
        auto* v = new QVBoxLayout(box);
        auto* grid = new QTableView(box);
        setUpRecordGrid(grid, 22);
        // A placeholder model; showReport replaces it and deletes it.
        grid->setModel(new QStandardItemModel(grid));
        v->addWidget(grid, 1);
        auto* footer = new QWidget(box);
        auto* h = new QHBoxLayout(footer);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch();
        v->addWidget(footer);
        grids_.push_back(grid);
        footers_.emplace_back();
        footerRows_.push_back(footer);
        layout->addWidget(box, 1);
    }

    connect(query_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(export_, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(exit_, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

void TfrmBB_XC::BitBtn1Click() {
    if (refuseUnacceptedField(this, prompter_))
        return;
    DrivingFilter filter;
    filter.car = ss(car_->value());
    // An unticked date box leaves the range unset, so only the car filters; the car's value is
    // passed even when it is empty.
    if (dateTick_->isChecked()) {
        filter.from = fromQDate(from_->date());
        filter.to = fromQDate(to_->date());
    }
    DrivingReport report;
    // A failed query returns before the kept report or any grid changes.
    if (!guarded(this, prompter_, ctx_.log, [&] { report = drivingReport(ctx_.db, filter); }))
        return;
    // A refusal keeps the last results and puts the focus back on the car box.
    if (report.refusal.refused()) {
        prompter_.message(this, qs(report.refusal.message));
        car_->setFocus();
        return;
    }
    // The report is moved in only after both checks, so report_ always holds the report the grids
    // show.
    report_ = std::move(report);
    showReport(report_);
    export_->setEnabled(true);
}

void TfrmBB_XC::showReport(const DrivingReport& report) {
    // Sections beyond the grids are dropped, and grids with no section in the report keep their
    // old contents.
    for (std::size_t s = 0; s < report.sections.size() && s < grids_.size(); ++s) {
        const ReportSection& section = report.sections[s];
        auto* model = new QStandardItemModel(static_cast<int>(section.rows.size()),
                                             static_cast<int>(section.headings.size()), grids_[s]);
        for (std::size_t c = 0; c < section.headings.size(); ++c)
            model->setHeaderData(static_cast<int>(c), Qt::Horizontal, qs(section.headings[c]));
        for (std::size_t r = 0; r < section.rows.size(); ++r)
            for (std::size_t c = 0; c < section.rows[r].size(); ++c) {
                auto* item = new QStandardItem(qs(section.rows[r][c]));
                item->setEditable(false);
                // Numeric columns are right-aligned; kinds is indexed by the cell's column, so a
                // row is expected to have no more cells than there are kinds.
                const ColumnKind kind = section.kinds[c];
                if (kind == ColumnKind::Money || kind == ColumnKind::Integer || kind == ColumnKind::Decimal)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                model->setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
        // The new model is set before the old one is deleted, so the view never holds a freed
        // model.
        QAbstractItemModel* old = grids_[s]->model();
        grids_[s]->setModel(model);
        delete old;
        fitColumns(grids_[s], section.widths);

        // The footer: the number of rows and each total.
        QLayout* h = footerRows_[s]->layout();
        // takeAt removes the labels, spacings and stretch of the last footer; deleting widget()
        // frees a label and does nothing for a spacer, whose widget() is null.
        while (QLayoutItem* item = h->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        footers_[s].clear();
        auto* row = static_cast<QHBoxLayout*>(h);
        for (const std::string& text : section.footer) {
            auto* label = new QLabel(qs(text), footerRows_[s]);
            label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            row->addWidget(label);
            row->addSpacing(16);
            label->show(); // a child added to a shown window stays hidden otherwise
            footers_[s].push_back(label);
        }
        row->addStretch();
        // The labels take their places at once, not only when the event
        // loop lays the window out again.
        row->activate();
    }
    // The whole window is laid out again once all sections are done, as the footers' sizes may
    // have changed.
    layout()->activate();
}

void TfrmBB_XC::BitBtn3Click() {
    // Every clerk may export this report; it writes the last "统计".
    if (report_.sections.empty())
        return;
    // The row count passed to runExport sums every section: 3 usage rows, 5 expenses, 0 refuels
    // and 2 repairs give 10.
    std::int64_t rows = 0;
    for (const ReportSection& s : report_.sections)
        rows += static_cast<std::int64_t>(s.rows.size());
    runExport(ctx_, prompter_, this, "行车表", rows,
              [this](const std::filesystem::path& file, const std::function<bool(std::int64_t)>&) {
                  exportDrivingReport(report_, ctx_.session.organisation.name, file);
              });
}

} // namespace korvane
