// What every record editor does alike, on a sorted one (cars, by plate) and
// one in the table's order (payment methods): a saved new row stays current
// wherever the list puts it, and after a delete the row that took its place
// is current.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>

#include "ui/masterdata/carwindows.h"
#include "ui/masterdata/lookupeditors.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;

namespace {

// Owns the editor window. The grid and name field pointers point into that window, so they are
// only valid while it lives.
struct Editor {
    std::unique_ptr<RecordEditor> window;
    QTableWidget* grid;
    QLineEdit* name;
};

struct Case {
    const char* what;
    // Builds one kind of editor and exposes the widgets the test drives.
    std::function<Editor(AppContext&, Prompter&)> open;
    const char* table;
    const char* nameColumn;
    const char* newName;
};

const Case kCases[] = {
    {"cars",
     [](AppContext& ctx, Prompter& p) {
         auto w = std::make_unique<TfrmCar_M>(ctx, p);
         // The window slot starts empty so that the grid and field can be read through w before w
         // is moved in. Moving the unique_ptr keeps the same object, so the pointers stay valid.
         Editor e{nullptr, w->grid(), w->field("theNum")};
         e.window = std::move(w);
         return e;
     },
     "SCar", "theNum", "京A2"},
    {"payment methods",
     [](AppContext& ctx, Prompter& p) {
         auto w = std::make_unique<TfrmSType>(ctx, p);
         Editor e{nullptr, w->grid(), w->nameField()};
         e.window = std::move(w);
         return e;
     },
     "SType", "DName", "月结"},
};

class RecordEditorTest : public WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    // Table and column names come from the case and are pasted into the SQL; the name itself is
    // bound as a parameter.
    std::int64_t idOf(const std::string& name) {
        const Case& c = GetParam();
        return ctx->db
            .scalar("SELECT ID FROM " + std::string(c.table) + " WHERE " + c.nameColumn + " = ?", {name})
            ->toInt();
    }
};

TEST_P(RecordEditorTest, SavedRowStaysCurrentAndADeletedRowsNeighbourTakesItsPlace) {
    const Case& c = GetParam();
    // These names are chosen so that "京A2" sorts between them and lands on row 1 among the cars. A
    // new payment method comes third in table order, so in both cases saved is greater than 0.
    for (const char* name : {"京A1", "京A3"})
        ctx->db.execute("INSERT INTO " + std::string(c.table) + " (" + c.nameColumn + ") VALUES (?)", {name});
    Editor e = c.open(*ctx, prompter);

    e.window->newButton()->click();
    e.name->setText(QString::fromUtf8(c.newName));
    e.window->saveButton()->click();
    ASSERT_EQ(prompter.texts(), QStringList{});
    ASSERT_EQ(e.window->state(), EditorState::Browse);
    const int saved = e.grid->currentRow();
    EXPECT_GT(saved, 0); // not simply the first row
    EXPECT_EQ(e.grid->item(saved, 0)->text(), QString::fromUtf8(c.newName));
    EXPECT_EQ(e.window->currentId(), idOf(c.newName));

    // Answers yes to the delete confirmation.
    prompter.answers = {true};
    e.window->deleteButton()->click();
    const int rows = e.grid->rowCount();
    // The neighbour takes the same index, or the last row when the deleted row was last. For
    // example, a payment method saved at row 2 leaves 2 rows, so row 1 is expected.
    EXPECT_EQ(e.grid->currentRow(), std::min(saved, rows - 1));
    const std::string neighbour = e.grid->item(e.grid->currentRow(), 0)->text().toStdString();
    EXPECT_NE(neighbour, c.newName);
    EXPECT_EQ(e.window->currentId(), idOf(neighbour));
    EXPECT_EQ(e.name->text().toStdString(), neighbour);
}

INSTANTIATE_TEST_SUITE_P(Editors, RecordEditorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Parameter names must be alphanumeric, so a readable suffix replaces
                             // "payment methods". Any name other than "cars" becomes
                             // PaymentMethods.
                             return std::string(info.param.what) == "cars" ? "Cars" : "PaymentMethods";
                         });

} // namespace
