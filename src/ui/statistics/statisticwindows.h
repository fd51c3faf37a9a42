// The statistics windows: the list window over a statistic's grouped list
// for the item chosen in "统计的项", with a chart of the main sum per group
// under the grid that follows every "统计", can be hidden and saved as a
// picture.
#pragma once

#include <functional>

#include "core/statistics/statistics.h"
#include "ui/data/doclistwindow.h"

class QCheckBox;
class QComboBox;

class QChart;
class QChartView;

namespace korvane {

class StatisticWindow : public DocListWindow {
    Q_OBJECT
public:
    StatisticWindow(AppContext& ctx, Prompter& prompter, const Statistic& statistic, QWidget* parent = nullptr);

    // Asks where a chart picture goes (suggesting a file name); an empty
    // answer saves nothing. Tests give their own.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // "保存图表": the chart as it is shown, as a PNG picture.
    void saveChart();

    // The most groups the chart draws; the grid lists them all.
    static constexpr int kChartGroups = 60;

    QComboBox* itemBox() const { return itemBox_; }
    QChartView* chartView() const { return chartView_; }
    QChart* chart() const;
    QCheckBox* chartShown() const { return chartShown_; }
    QPushButton* saveChartButton() const { return saveChart_; }

protected:
    DocKind queryKind() const override;

private:
    void drawChart();

    AppContext& ctx_;
    Prompter& prompter_;
    const Statistic& statistic_;
    QComboBox* itemBox_;
    QChartView* chartView_;
    QCheckBox* chartShown_;
    QPushButton* saveChart_;
    FileChooser chooseFile_;
};

#define KORVANE_STATISTIC_WINDOW(Class)                                                  \
    class Class : public StatisticWindow {                                                \
    public:                                                                               \
        Class(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)             \
            : StatisticWindow(ctx, prompter, *findStatistic(#Class), parent) {}           \
    };
KORVANE_STATISTIC_WINDOW(TfrmTJ_DD)
KORVANE_STATISTIC_WINDOW(TfrmTJ_FY)
KORVANE_STATISTIC_WINDOW(TfrmTJ_WX)
KORVANE_STATISTIC_WINDOW(TfrmTJ_JY)
KORVANE_STATISTIC_WINDOW(TfrmTJ_YY)
KORVANE_STATISTIC_WINDOW(TfrmTJ_YB)
#undef KORVANE_STATISTIC_WINDOW

} // namespace korvane
