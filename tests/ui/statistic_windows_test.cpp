// The statistics windows: "统计" fills the grid, the footer and the chart;
// a text in "统计的项" that names no item keeps the default; the refuel
// statistics' 加油卡 option; the chart can be hidden and saved.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>

#include "ui/data/exporting.h"
#include "ui/statistics/statisticwindows.h"
#include "ui/support.h"

using namespace korvane;

class StatisticWindowTest : public korvane::testing::WindowTest {
protected:
    // SetUp swaps the export opener for a recorder, so every file an export hands on lands in
    // `opened` and the opener reports success. TearDown resets it to an empty function, so the
    // lambda that captures this fixture is not left behind after the fixture is destroyed.
    void SetUp() override {
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
    }
    void TearDown() override { setExportOpener({}); }

    // Inserts one undeleted refuel row with a fixed driver, grade and M_Count, using the date as
    // both theDate and JYDate. Money and quantity are stored scaled by 10000: M_Count 100000 shows
    // as 10.00 and M_JY 2000000 as 200.00, so three refuels give 加油数量 30.00.
    void refuel(const char* num, const char* date, const char* car, long long amount, const char* type,
                const char* method) {
        ctx->db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, M_Count, M_JY, "
                        "theType, MType) VALUES (?, ?, '否', ?, ?, '王师傅', '92#', 100000, ?, ?, ?)",
                        {date, num, date, car, amount, type, method});
    }
    // Reads the display text of one column for every row of the grid's model.
    static QStringList column(QTableView* grid, int col) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, col).data().toString();
        return out;
    }
    // Collects the count label first, then each total label in order. Null entries are skipped, so
    // the list holds only labels the window actually made.
    static QStringList footer(const DocListWindow& w) {
        QStringList out{w.countLabel()->text()};
        for (QLabel* l : w.totalLabels())
            if (l)
                out << l->text();
        return out;
    }
    // Takes the categories of the first horizontal axis. If there is no such axis, or it is not a
    // bar category axis, the result is empty, so a chart without categories compares equal to an
    // empty list.
    static QStringList categories(QChart* chart) {
        const auto axes = chart->axes(Qt::Horizontal);
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
        return axis ? axis->categories() : QStringList{};
    }
    QStringList opened;
};

// Worked numbers: February has one refuel of 2000000, which shows as 200.00. March has two
// refuels, 1500000 and 500000, which sum to 200.00 with a count of 2. Together they make the
// footer's 400.00 over 3 refuels.
TEST_F(StatisticWindowTest, RefuelsByMonthFillGridFooterAndAChartThatCanBeHiddenAndSaved) {
    refuel("1", "2024-02-20", "京A1", 2000000, "现金", "现金");
    refuel("2", "2024-03-05", "京A2", 1500000, "现金", "现金");
    refuel("3", "2024-03-10", "京A1", 500000, "加油卡", "");
    TfrmTJ_JY w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("加油统计"));
    EXPECT_EQ(w.itemBox()->currentText(), QStringLiteral("车牌号"));
    EXPECT_FALSE(w.exportButton()->isEnabled());
    EXPECT_FALSE(w.saveChartButton()->isEnabled());

    w.itemBox()->setCurrentText(QStringLiteral("加油月份"));
    w.queryButton()->click();
    // Streams the last prompt text, so an unexpected message shows up in the failure output.
    ASSERT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("加油月份"));
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"2024-02", "2024-03"}));
    EXPECT_EQ(column(w.grid(), 1), (QStringList{"1", "2"}));
    EXPECT_EQ(column(w.grid(), 3), (QStringList{"200.00", "200.00"}));
    EXPECT_EQ(footer(w), (QStringList{"加油次数：3", "加油数量：30.00", "加油金额：400.00"}));
    EXPECT_EQ(w.grid()->columnWidth(0), 120);
    EXPECT_EQ(w.grid()->columnWidth(1), 80);
    // Months are drawn as a line through one point per month.
    ASSERT_EQ(w.chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(w.chart()->series().first());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 2);
    // The point's y value is the amount in currency units, 200.0, not the stored 2000000.
    EXPECT_DOUBLE_EQ(line->at(0).y(), 200.0);
    EXPECT_EQ(categories(w.chart()), (QStringList{"2024-02", "2024-03"}));
    EXPECT_TRUE(w.exportButton()->isEnabled());

    // The chart hides and shows again with its check box.
    w.chartShown()->setChecked(false);
    EXPECT_TRUE(w.chartView()->isHidden());
    w.chartShown()->setChecked(true);
    EXPECT_FALSE(w.chartView()->isHidden());

    // "保存图表" writes a PNG where the chooser says; a cancelled chooser
    // writes nothing.
    korvane::testing::TempDir out;
    QString suggested;
    // The chosen path has no extension, and the test expects the picture at that path with ".png"
    // appended.
    const QString file = QString::fromStdString((out.path() / "chart").string());
    w.setFileChooser([&](QWidget*, const QString& s) {
        suggested = s;
        return file;
    });
    w.resize(900, 700);
    w.saveChartButton()->click();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".png"))) << suggested.toStdString();
    QImage picture(file + ".png");
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    // An empty path from the chooser stands for a cancel. It must not lead to any message.
    w.setFileChooser([](QWidget*, const QString&) { return QString(); });
    w.saveChartButton()->click();
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(StatisticWindowTest, AnUnknownItemGroupsByTheDefaultAndTheCardOptionListsCardRefuels) {
    // Rows 1 and 3 mark the card in different columns: row 1 in theType with an empty MType, row 3
    // in MType. The card option is expected to catch both.
    refuel("1", "2024-03-05", "京A1", 1000000, "加油卡", "");   // a card refuel as the entry form saves it
    refuel("2", "2024-03-06", "京A2", 2000000, "现金", "现金");
    refuel("3", "2024-03-07", "京A3", 3000000, "现金", "加油卡");
    TfrmTJ_JY w(*ctx, prompter);
    w.itemBox()->setCurrentText(QStringLiteral("车牌"));
    w.queryButton()->click();
    EXPECT_EQ(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("车牌号"));
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"京A1", "京A2", "京A3"}));
    // Other items are drawn as bars.
    ASSERT_EQ(w.chart()->series().size(), 1);
    EXPECT_NE(qobject_cast<QBarSeries*>(w.chart()->series().first()), nullptr);
    EXPECT_EQ(categories(w.chart()), (QStringList{"京A1", "京A2", "京A3"}));

    // Finds the filter row bound to MType. A negative result would mean the window has no payment
    // filter.
    const int payment = filterRowOf(w.kind(), "MType");
    ASSERT_GE(payment, 0);
    QCheckBox* card = w.filterOption(payment);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), QStringLiteral("加油卡"));
    card->setChecked(true);
    EXPECT_TRUE(w.filterBox(payment)->isChecked());
    w.queryButton()->click();
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"京A1", "京A3"}));
    // Worked numbers: 京A1 (1000000) plus 京A3 (3000000) gives 400.00. Two rows of M_Count 100000
    // give 20.00.
    EXPECT_EQ(footer(w), (QStringList{"加油次数：2", "加油数量：20.00", "加油金额：400.00"}));
    card->setChecked(false);
    EXPECT_FALSE(w.filterBox(payment)->isChecked());
    // The result stays until the next "统计".
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"京A1", "京A3"}));
    w.queryButton()->click();
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
}

TEST_F(StatisticWindowTest, OperationsWithNoMatchingRunShowEveryTotalAsZeroAndExportWithTheRight) {
    ctx->db.execute("INSERT INTO UYY (theDate, theNum, theDel, YYDate, YYType, CarNum, DName, GName, HName, M_YF, "
                    "M_RY, M_GL, M_TC, M_QT, M_XC, M_ETC, M_WB, M_ZS, M_CY, BCount, FCount, M_CB, DMin) "
                    "VALUES ('2024-03-01', '1', '否', '2024-03-01', '货运', '京A1', '王师傅', '甲公司', '钢材', "
                    "5000000, 300000, 200000, 0, 0, 0, 0, 0, 0, 0, 1200, 1350, 8000, 45)");
    TfrmTJ_YY w(*ctx, prompter);
    w.queryButton()->click();
    // Worked numbers: M_YF 5000000 gives 运费 500.00. 里程数 is 1350 − 1200 = 150. 成本费 120.00 fits M_CB
    // 8000 × 150 / 10000. 合计 170.00 is 30 + 20 + 0 + 0 + 120. 利润 is 500 − 170 = 330.00.
    EXPECT_EQ(footer(w), (QStringList{"营运次数：1", "运费：500.00", "燃油费：30.00", "路桥费：20.00", "停车费：0.00",
                                      "其它费用：0.00", "里程数：150", "成本费：120.00", "合计：170.00", "利润：330.00",
                                      "用时分钟：45"}));
    EXPECT_EQ(w.grid()->columnWidth(1), 60);

    const int goods = filterRowOf(w.kind(), "HName");
    ASSERT_GE(goods, 0);
    w.setFilterValue(goods, QStringLiteral("木材"));
    w.queryButton()->click();
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    EXPECT_EQ(footer(w), (QStringList{"营运次数：0", "运费：0.00", "燃油费：0.00", "路桥费：0.00", "停车费：0.00",
                                      "其它费用：0.00", "里程数：0", "成本费：0.00", "合计：0.00", "利润：0.00",
                                      "用时分钟：0"}));
    // With no rows, the chart may either drop its series or keep one with no categories. Both
    // forms are accepted.
    EXPECT_TRUE(w.chart()->series().isEmpty() || categories(w.chart()).isEmpty());

    // The export asks for the export right.
    ctx->session.rightExport = false;
    w.exportButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    ctx->session.rightExport = true;
    w.exportButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains(QStringLiteral("营运统计表"))) << opened.first().toStdString();
    EXPECT_TRUE(prompter.shown.empty());
}
