// Reading a sheet for an import from a window: the window's event loop runs
// while the read does, and the read's result or error arrives as such.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "ui/data/sheetloading.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::filesystem::path kFixtures = KORVANE_FIXTURES_DIR;

// The work waits for a timer of the window thread: it can only fire when
// that thread keeps handling events while the work runs.
TEST(SheetLoading, WindowHandlesEventsWhileTheWorkRuns) {
    std::promise<void> timerFired;
    std::future<void> fired = timerFired.get_future();
    QObject scope; // no timer outlives the test
    QTimer::singleShot(20, &scope, [&] { timerFired.set_value(); });
    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id workThread;

    EXPECT_NO_THROW(runOffWindowThread([&] {
        workThread = std::this_thread::get_id();
        if (fired.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            throw std::runtime_error("the window thread handled no event while the work ran");
    }));
    EXPECT_NE(workThread, windowThread);
}

TEST(SheetLoading, WorkErrorsArriveAsThemselves) {
    EXPECT_THROW(runOffWindowThread([] { throw SpreadsheetError("坏文件"); }), SpreadsheetError);
    EXPECT_THROW(runOffWindowThread([] { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(SheetLoading, LoadsSheetsAndTheirErrors) {
    TempDir dir;
    std::ofstream(dir.path() / "persons.csv", std::ios::binary) << "姓名,职务\n张三,司机\n";
    std::ofstream(dir.path() / "empty.xlsx", std::ios::binary) << "";

    SheetData xls = loadSheet(kFixtures / "persons_xlwt.xls", "sheet1"); // read in a child process
    EXPECT_THAT(xls.headings,
                ElementsAre("部门名称", "姓名", "职务", "联系方式", "身份证号", "住址", "备注"));
    EXPECT_EQ(xls.rows.size(), 4u);
    SheetData csv = loadSheet(dir.path() / "persons.csv");
    EXPECT_THAT(csv.headings, ElementsAre("姓名", "职务"));
    EXPECT_EQ(csv.rows, (std::vector<std::vector<std::string>>{{"张三", "司机"}}));

    const std::pair<std::filesystem::path, const char*> failures[] = {
        {dir.path() / "empty.xlsx", "文件是空的"},
        {kFixtures / "persons_garbled.xls", "已损坏"},
        {kFixtures / "persons_xlwt.xls", "没有名为“人员”的工作表"},
    };
    for (const auto& [file, says] : failures) {
        try {
            loadSheet(file, "人员");
            ADD_FAILURE() << file << " was read";
        } catch (const SpreadsheetError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            EXPECT_THAT(e.what(), HasSubstr(says)) << file;
        }
    }
}

} // namespace
