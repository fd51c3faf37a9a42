/*
 * Checks that a Filter built from a date range and a typed text yields the same SQL whatever the
 * text is. The text is matched literally through LIKE parameters, so wildcards, backslashes and
 * quotes find only the rows that contain them.
 */
#include <gtest/gtest.h>

#include "core/db/filter.h"
#include "support.h"

using namespace korvane;
using FilterTest = korvane::testing::BookTest;

TEST_F(FilterTest, PiecesKeepTheirOrderAndMatchTypedTextLiterally) {
    const char* remarks[] = {"50%折扣", "5000折扣", "a_b", "axb", "back\\slash", "O'Brien"};
    for (auto r : remarks)
        db.execute("INSERT INTO UDD (theNum, theDel, DDDate, Remark) VALUES (?, '否', '2024-05-01', ?)",
                   {std::string("n") + r, r});
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    } cases[] = {
        {"%", {"50%折扣"}},       {"0%", {"50%折扣"}}, {"_", {"a_b"}},       {"\\", {"back\\slash"}},
        {"'", {"O'Brien"}},       {"", {"50%折扣", "5000折扣", "a_b", "axb", "back\\slash", "O'Brien"}},
        {"不存在", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Filter f;
        f.between("DDDate", "2024-05-01", "2024-05-01").contains("Remark", c.typed);
        EXPECT_EQ(f.sql(), " AND (DDDate >= ? AND DDDate <= ?) AND (Remark LIKE ? ESCAPE '\\')");
        std::vector<std::string> found;
        Query q = db.query("SELECT Remark FROM UDD WHERE (theDel = '否')" + f.sql() + " ORDER BY ID", f.params());
        while (q.next())
            found.push_back(q.getText(0));
        EXPECT_EQ(found, c.found);
    }
}
