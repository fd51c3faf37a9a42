/*
 * Builds the statistic windows on the shared list window: a combo box of the statistic's items in
 * the button column, and under the grid a bar with a chart toggle and a save button above a chart
 * view. Each query takes its list kind from the item typed or chosen; each time the list is shown
 * the chart is rebuilt from at most kChartGroups leading rows, as a line for period items and as
 * bars otherwise. Saving grabs the view into a PNG file, suggested in the export folder.
 */
#include "ui/statistics/statisticwindows.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/resultmodel.h"

namespace korvane {

namespace {

// The default file chooser, replaceable through setFileChooser; a cancelled dialog gives an empty
// name.
QString askPngFile(QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存图表"), suggested,
                                        QStringLiteral("PNG图片 (*.png)"));
}

// A group's value as the chart's axis counts it: amounts in yuan.
double chartValue(const Value& v, ValueType type) {
    // A null group value is drawn as zero.
    if (v.isNull())
        return 0;
    const double raw = static_cast<double>(v.toInt());
    // Money and rates are stored scaled by 10000, so 123450000 plots as 12345.0; other types plot
    // as stored.
    return type == ValueType::Money || type == ValueType::Rate ? raw / 10000.0 : raw;
}

} // namespace

StatisticWindow::StatisticWindow(AppContext& ctx, Prompter& prompter, const Statistic& statistic, QWidget* parent)
    : DocListWindow(ctx, prompter, statisticKind(statistic, statistic.defaultItem),
                    qs(std::string(statistic.caption)), parent),
      ctx_(ctx), prompter_(prompter), statistic_(statistic), chooseFile_(askPngFile) {
    setObjectName(qs(std::string(statistic.windowClass)));

    // "统计的项": the items in order, the default shown; any text may be
    // typed, one that names no item groups by the default.
    itemBox_ = new QComboBox(this);
    itemBox_->setObjectName("ComboBox1");
    itemBox_->setEditable(true);
    for (const StatisticItem& item : statistic.items)
        itemBox_->addItem(qs(std::string(item.caption)));
    itemBox_->setCurrentText(qs(std::string(statistic.defaultItem)));
    buttonColumn()->insertWidget(0, new QLabel(QStringLiteral("统计的项"), this));
    buttonColumn()->insertWidget(1, itemBox_);

    auto* chartBar = new QWidget(this);
    auto* bar = new QHBoxLayout(chartBar);
    bar->setContentsMargins(0, 0, 0, 0);
    chartShown_ = new QCheckBox(QStringLiteral("显示图表"), chartBar);
    chartShown_->setChecked(true);
    saveChart_ = new QPushButton(QStringLiteral("保存图表"), chartBar);
    // Disabled until a chart has been drawn.
    saveChart_->setEnabled(false);
    bar->addWidget(chartShown_);
    bar->addWidget(saveChart_);
    bar->addStretch();
    addUnderGrid(chartBar);

    // An empty chart fills the view until the list is first shown.
    chartView_ = new QChartView(new QChart, this);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(220);
    chartView_->chart()->legend()->hide();
    addUnderGrid(chartView_);

    // The toggle only hides the view; the chart is still rebuilt after every query.
    connect(chartShown_, &QCheckBox::toggled, chartView_, &QWidget::setVisible);
    connect(saveChart_, &QPushButton::clicked, this, &StatisticWindow::saveChart);
    // The chart follows every listShown; a failure while drawing is caught by guarded and leaves
    // the old chart in the view.
    connect(this, &DocListWindow::listShown, this, [this] { guarded(this, prompter_, ctx_.log, [this] { drawChart(); }); });
}

QChart* StatisticWindow::chart() const { return chartView_->chart(); }

DocKind StatisticWindow::queryKind() const { return statisticKind(statistic_, ss(itemBox_->currentText())); }

void StatisticWindow::drawChart() {
    const DocKind& k = kind();
    // The item the rows are grouped by is the grouped list's only key.
    const StatisticItem* shown = &statisticItem(statistic_, statistic_.defaultItem);
    for (const StatisticItem& i : statistic_.items)
        if (i.expr == k.grouping->keys.front())
            shown = &i;
    // The total is looked up among the statistic's totals and dereferenced below without a check,
    // so the chart total must be one of them.
    const int valueColumn = resultColumnOf(k, statistic_.chartTotal);
    const auto total = std::find_if(statistic_.totals.begin(), statistic_.totals.end(),
                                    [&](const TotalColumn& t) { return t.expr == statistic_.chartTotal; });

    ResultModel* rows = model();
    // Rows arrive in batches; more are fetched until kChartGroups rows are loaded or none remain:
    // were the batches 25 rows, 75 would be loaded and 60 drawn.
    while (rows->rowCount() < kChartGroups && rows->canFetchMore({}))
        rows->fetchMore({});
    const int groups = std::min(rows->rowCount(), kChartGroups);

    QStringList categories;
    std::vector<double> values;
    for (int r = 0; r < groups; ++r) {
        const Value& key = rows->value(r, 0);
        // The axis needs distinct names: an empty value and a missing one
        // are two groups.
        QString name = key.isNull() || key.toText().empty() ? QStringLiteral("（空）") : qs(key.toText());
        // Each repeat of a name gets one more trailing space: a null key and an empty one give
        // "（空）" and "（空） ".
        while (categories.contains(name))
            name += QLatin1Char(' ');
        categories << name;
        values.push_back(chartValue(rows->value(r, valueColumn), total->type));
    }

    auto* chart = new QChart;
    chart->legend()->hide();
    QString title = qs(std::string(total->caption)) + QStringLiteral("（按") + qs(std::string(shown->caption)) +
                    QStringLiteral("）");
    // The title says only the first groups are drawn when more rows are loaded or can still be
    // fetched.
    if (rows->rowCount() > groups || rows->canFetchMore({}))
        title += QStringLiteral("：前%1项").arg(kChartGroups);
    chart->setTitle(title);

    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(categories);
    auto* yAxis = new QValueAxis;
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // The range always takes in zero: values 3 and 8 give 0 to 8, values −2 and 5 give −2 to 5.
    double low = 0, high = 0;
    for (double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // When all values are zero, or there are none, the range would be empty; it becomes 0 to 1.
    if (high == low)
        high = low + 1;
    yAxis->setRange(low, high);
    yAxis->applyNiceNumbers();

    // Months and years are a course in time: a line; other items bars.
    if (shown->period) {
        auto* line = new QLineSeries;
        line->setName(qs(std::string(total->caption)));
        line->setPointsVisible(true);
        // Points sit at x = 0, 1, 2 and so on, the index of each category on the axis.
        for (std::size_t i = 0; i < values.size(); ++i)
            line->append(static_cast<double>(i), values[i]);
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    } else {
        auto* set = new QBarSet(qs(std::string(total->caption)));
        for (double v : values)
            *set << v;
        auto* series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // The view releases ownership of the chart it replaces, so the old one is deleted here, after
    // the new one is in place.
    QChart* old = chartView_->chart();
    chartView_->setChart(chart);
    delete old;
    saveChart_->setEnabled(true);
}

void StatisticWindow::saveChart() {
    // Nothing is saved before the first query.
    if (!queried())
        return;
    // The suggestion is the export folder, the statistic's caption, "图表" and a timestamp to the
    // second.
    const QString suggested =
        QDir(qs(ctx_.home.exportDir().string()))
            .filePath(qs(std::string(statistic_.caption)) + QStringLiteral("图表") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                      QStringLiteral(".png"));
    QString file = chooseFile_(this, suggested);
    if (file.isEmpty())
        return;
    // A name not ending in .png, in any letter case, gets the ending added.
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    // A hidden chart is drawn at the size it had when last shown.
    const QPixmap picture = chartView_->grab();
    // A null grab and a failed write give the same error, naming the file.
    if (picture.isNull() || !picture.save(file, "PNG"))
        prompter_.error(this, QStringLiteral("图表保存失败：") + QDir::toNativeSeparators(file));
}

} // namespace korvane
