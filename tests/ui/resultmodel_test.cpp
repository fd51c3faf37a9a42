// The lazy list model keeps Qt's model contract while it fetches batches.
#include <QAbstractItemModelTester>

#include "core/data/doclist.h"
#include "support.h"
#include "ui/data/resultmodel.h"

using namespace korvane;
using namespace korvane::testing;

// A thousand departments, every third with no remark, are read through a cursor that fetches in
// batches; the tester fails the test at once on any break of the model contract while rows are
// fetched.
TEST_F(WindowTest, LazyListModelKeepsTheModelContractWhileFetching) {
    {
        // All the inserts go into one transaction and are committed once.
        Transaction tx(ctx->db);
        for (int i = 0; i < 1000; ++i)
            ctx->db.execute("INSERT INTO SDepartment (DName, Remark) VALUES (?, ?)",
                            {"部门" + std::to_string(i), i % 3 ? Value("备注") : Value()});
        tx.commit();
    }
    auto cursor = std::make_unique<ListCursor>(ctx->db, "SELECT DName AS 部门名称, Remark AS 备注, ID FROM SDepartment ORDER BY ID",
                                               Params{});
    ResultModel model(std::move(cursor), {ValueType::Text, ValueType::Text, ValueType::Int});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The first batch is neither empty nor the whole table; fetchMore then runs until canFetchMore
    // is false.
    const int first = model.rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1000);
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0), Qt::DisplayRole).toString(), QStringLiteral("部门999"));
    // The header text comes from the column alias in the SQL.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("备注"));
}
