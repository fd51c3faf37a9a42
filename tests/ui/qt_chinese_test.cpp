// Qt's own texts a clerk meets, with the translations the program installs
// at start: message-box buttons, the file dialog, the calendar, the print
// preview and the picture loader's errors. No English word may be left.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/printing/pagelayout.h"
#include "ui/base/prompter.h"
#include "ui/printing/printpreview.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;
using korvane::testing::whenModalOpens;

namespace {

// A caption as shown, without its shortcut marker: "是(&Y)" -> "是".
QString shown(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove('&').trimmed();
}

// The English words in a text; names of formats that Chinese texts use as
// they are (PDF) do not count.
QStringList englishWords(const QString& text) {
    QStringList words;
    auto it = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured();
        if (word != QStringLiteral("PDF") && word != QStringLiteral("pdf"))
            words << word;
    }
    return words;
}

// Every caption, tool tip and label text of the widget and its children that
// is shown to the user, with the English words it holds.
QStringList englishIn(QWidget* root) {
    QStringList found;
    auto check = [&](const QString& what, const QString& text) {
        if (const QStringList words = englishWords(text); !words.isEmpty())
            found << what + ": " + text;
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check("button", b->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            check("label", l->text());
        check("tool tip", w->toolTip());
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        check("action", a->text());
        check("action tip", a->toolTip());
    }
    return found;
}

} // namespace

TEST(QtChineseTest, MessageBoxButtonsAreChinese) {
    MessageBoxPrompter prompter;
    struct Case {
        const char* what;
        std::function<void()> open;
        QStringList buttons; // in the box's order
    } cases[] = {
        {"question",
         [&] { EXPECT_FALSE(prompter.question(nullptr, QStringLiteral("确认要删除吗？"), QStringLiteral("删除"))); },
         {QStringLiteral("是"), QStringLiteral("否")}},
        {"message", [&] { prompter.message(nullptr, QStringLiteral("保存成功！")); }, {QStringLiteral("确定")}},
        {"warning",
         [&] { prompter.warning(nullptr, QStringLiteral("已经打开了！"), QStringLiteral("警告")); },
         {QStringLiteral("确定")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList seen;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                seen << shown(b->text());
            // No is the default of a question: Escape and Enter both keep.
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                EXPECT_EQ(box->defaultButton(), no);
            }
            box->reject();
        });
        c.open();
        seen.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
}

TEST(QtChineseTest, FileDialogIsChinese) {
    QFileDialog dialog(nullptr, QStringLiteral("导出PDF"), QDir::tempPath(), QStringLiteral("PDF文件 (*.pdf)"));
    // Qt's own dialog, as the desktop program gets it without a platform theme.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(englishIn(&dialog), QStringList());
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->isVisibleTo(&dialog))
            buttons << shown(b->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存"))) << buttons.join(' ').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(' ').toStdString();
}

TEST(QtChineseTest, CalendarNamesMonthsAndDaysInChinese) {
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 3, 15));
    calendar.show();
    QApplication::processEvents();
    EXPECT_EQ(englishIn(&calendar), QStringList());
    QStringList buttons;
    for (QToolButton* b : calendar.findChildren<QToolButton*>())
        if (b->isVisibleTo(&calendar))
            buttons << b->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("三月"))) << buttons.join(' ').toStdString();
}

using QtChinesePreviewTest = WindowTest;

TEST_F(QtChinesePreviewTest, PrintPreviewSpeaksChinese) {
    PageLayout layout;
    layout.title = "用车单";
    PrintPreviewWindow preview(*ctx, prompter, layout);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(englishIn(&preview), QStringList());
}

TEST(QtChineseTest, PictureLoaderErrorsAreChinese) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notJpeg = dir.filePath(QStringLiteral("a.jpg"));
    {
        QFile f(notJpeg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    struct Case {
        QString path;
        const char* what;
    } cases[] = {{notJpeg, "no picture"}, {dir.filePath(QStringLiteral("missing.jpg")), "missing file"}};
    for (const auto& c : cases) {
        QImageReader reader(c.path, "jpeg");
        EXPECT_TRUE(reader.read().isNull()) << c.what;
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.what;
        EXPECT_EQ(englishWords(reader.errorString()), QStringList()) << c.what << ": "
                                                                    << reader.errorString().toStdString();
    }
}
