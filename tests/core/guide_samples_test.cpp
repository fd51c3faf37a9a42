// The sample sheets the user guide hands out (docs/guide/samples): each is
// imported by the import a clerk would use, into a new book and into the
// sample book, and every row arrives — a changed heading or rule that would
// make a clerk's first try fail shows here.
#include <gtest/gtest.h>

#include "core/costs/costimports.h"
#include "core/data/lookups.h"
#include "core/masterdata/sheetimport.h"
#include "core/samplebook/samplebook.h"
#include "core/spreadsheet/reader.h"
#include "support.h"

using namespace korvane;

namespace {

TEST(GuideSamples, EverySampleSheetImportsWhole) {
    const std::filesystem::path samples = std::filesystem::path(KORVANE_SOURCE_DIR) / "docs" / "guide" / "samples";
    for (bool sampleBook : {false, true}) {
        SCOPED_TRACE(sampleBook ? "into the sample book" : "into a new book");
        korvane::testing::TempDir dir;
        HomeFolder home(dir.path());
        Settings settings;
        std::optional<korvane::testing::ServerBook> server;
        Database book = korvane::testing::openTestBook(home, settings, server);
        if (sampleBook)
            ASSERT_FALSE(fillSampleBook(book, Date{2026, 12, 13}, "271828").refused());
        LookupLists lists(book);
        Session session;
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2026, 12, 13};
        // The order the guide gives: the cars before their documents.
        struct Sheet {
            const char* file;
            const SheetImportDef& def;
            const char* table;
        } sheets[] = {
            {"persons.csv", personImport(), "SPerson"}, {"drivers.csv", driverImport(), "SDri"},
            {"cars.csv", carImport(), "SCar"},          {"expenses.csv", expenseImport(), "UFY"},
            {"refuels.csv", refuelImport(), "UJY"},
        };
        for (const auto& s : sheets) {
            const SheetData sheet = readSheet(samples / s.file, s.def.sheetName);
            ASSERT_GE(sheet.rows.size(), 3u) << s.file;
            const std::int64_t before = book.scalar(std::string("SELECT count(*) FROM ") + s.table)->toInt();
            const SheetImportResult result = importSheet(book, &lists, s.def, sheet, session);
            ASSERT_TRUE(result.problems.empty()) << s.file << "\n" << problemsText(result.problems);
            EXPECT_EQ(result.stored, static_cast<int>(sheet.rows.size())) << s.file;
            EXPECT_EQ(result.skipped, 0) << s.file;
            EXPECT_EQ(book.scalar(std::string("SELECT count(*) FROM ") + s.table)->toInt(),
                      before + static_cast<std::int64_t>(sheet.rows.size()))
                << s.file;
        }
        // The card refuel of the sheet spends the card the car sheet brought.
        EXPECT_EQ(book.scalar("SELECT theYE FROM SCNum WHERE theNum = '91000005'")->toInt(),
                  Money::parse("1146.75").raw());
        EXPECT_EQ(book.scalar("SELECT YYE FROM SCar WHERE YNum = '91000005'")->toInt(), Money::parse("1146.75").raw());
    }
}

} // namespace
