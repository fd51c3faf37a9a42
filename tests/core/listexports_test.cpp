// The list exports without a window: filter rows named by caption, the
// date range of --from/--to, and what a request that does not fit says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/exports/listexports.h"

using namespace korvane;
using ::testing::HasSubstr;

namespace {

DocKind sample() {
    DocKind k;
    k.source = documentTable("UDD");
    k.filters = {
        {"用车日期", FilterKind::DateRange, "DDDate"},
        {"车  牌  号", FilterKind::Lookup, "CarNum", LookupList::Car},
        {"出发日期", FilterKind::Date, "BDate"},
        {"审核", FilterKind::Radio, "theSH", LookupList::Department, DateStart::MonthBeforeLogin, {"是", "否"},
         {"已审核", "未审核"}, "否", {}, true},
    };
    return k;
}

TEST(ListRequest, NamesRowsByCaptionAndKeepsTheOthersAsTheWindowOpens) {
    const DocKind k = sample();
    ListRequest r;
    r.login = Date{2024, 3, 31};
    // As the window opens: the radio pair ticked on its start value, the
    // range from a month before the login date, nothing else ticked.
    auto v = requestedFilterValues(k, r);
    EXPECT_FALSE(v[0].ticked);
    EXPECT_EQ(v[0].from + ".." + v[0].to, "2024-02-29..2024-03-31");
    EXPECT_TRUE(v[3].ticked);
    EXPECT_EQ(v[3].text, "否");

    r.from = Date{2024, 1, 1};
    r.filters = {{"车牌号", "京A1"}, {"出发日期", "2024-01-05"}, {"审核", "已审核"}};
    v = requestedFilterValues(k, r);
    EXPECT_TRUE(v[0].ticked);
    EXPECT_EQ(v[0].from + ".." + v[0].to, "2024-01-01..2024-03-31"); // the end the window shows
    EXPECT_TRUE(v[1].ticked);
    EXPECT_EQ(v[1].text, "京A1");
    EXPECT_EQ(v[2].text, "2024-01-05");
    EXPECT_EQ(v[3].text, "是");

    r.filters = {{"用  车  日  期", "2023-12-01..2023-12-31"}, {"审核", "否"}};
    v = requestedFilterValues(k, r);
    EXPECT_EQ(v[0].from + ".." + v[0].to, "2023-12-01..2023-12-31"); // the named range wins over --from
    EXPECT_EQ(v[3].text, "否");
}

TEST(ListRequest, RefusesWhatDoesNotFitTheList) {
    const struct {
        std::vector<std::pair<std::string, std::string>> filters;
        bool from;
        const char* message;
    } cases[] = {
        {{{"车号", "京A1"}}, false, "没有查询条件“车号”（可用：用车日期、车牌号、出发日期、审核）"},
        {{{"用车日期", "2024-01-01"}}, false, "yyyy-MM-dd..yyyy-MM-dd"},
        {{{"出发日期", "2024-02-30"}}, false, "出发日期不是日期：2024-02-30"},
        {{{"审核", "也许"}}, false, "审核 只能是：是、否"},
    };
    for (const auto& c : cases) {
        ListRequest r;
        r.filters = c.filters;
        try {
            requestedFilterValues(sample(), r);
            ADD_FAILURE() << c.message;
        } catch (const ListRequestError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    DocKind noRange = sample();
    noRange.filters.erase(noRange.filters.begin());
    ListRequest r;
    r.to = Date{2024, 1, 1};
    EXPECT_THROW(requestedFilterValues(noRange, r), ListRequestError);
}

TEST(ListRequest, EveryExportableListIsSoundAndFoundByItsClass) {
    for (const ExportableList& e : exportableLists()) {
        EXPECT_EQ(findExportableList(e.windowClass), &e);
        EXPECT_TRUE(e.kind->offers.exportList) << e.windowClass;
        EXPECT_THAT(descriptionFaults(*e.kind), ::testing::IsEmpty()) << e.windowClass;
    }
    EXPECT_EQ(findExportableList("TfrmDD_M"), nullptr);
    EXPECT_EQ(tableCell("a\tb\nc"), "a b c");
}

} // namespace
