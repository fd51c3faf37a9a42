// The permission editor never stores what it could not load.
#include <QPushButton>
#include <QTest>

#include "support.h"
#include "ui/access/levelwindow.h"

using namespace korvane;
using namespace korvane::testing;

TEST_F(WindowTest, PermissionEditorThatCouldNotLoadSavesNothing) {
    std::int64_t id = 0;
    ASSERT_EQ(addUser(ctx->db, "张三", "", "271828", &id).message, "");
    Permissions p = loadPermissions(ctx->db, id);
    for (auto& item : p.items)
        item.granted = item.mnum == "0802" || item.mnum == "0000";
    savePermissions(ctx->db, id, p);
    auto grants = [&] { return ctx->db.scalar("SELECT count(*) FROM SLevel WHERE UID = ?", {id})->toInt(); };
    ASSERT_EQ(grants(), 2);

    // The catalogue cannot be read while the editor opens.
    ctx->db.executeScript("ALTER TABLE SMenu RENAME TO SMenuAway");
    TfrmLevel d(*ctx, prompter, id, "张三", nullptr);
    d.show();
    ctx->db.executeScript("ALTER TABLE SMenuAway RENAME TO SMenu");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "error");

    EXPECT_FALSE(d.saveButton()->isEnabled());
    d.saveButton()->click(); // a disabled button ignores the click; the slot must too
    QMetaObject::invokeMethod(d.saveButton(), "clicked");
    EXPECT_EQ(grants(), 2);
    EXPECT_EQ(prompter.shown.size(), 1u);
}
