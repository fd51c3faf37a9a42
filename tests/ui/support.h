// Shared pieces of the window tests: a scripted prompter that records every
// message and answers questions from a list, and a fresh context (home
// folder, book, logged-in administrator) per test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "core/access/users.h"
#include "core/book/appcontext.h"
#include "core/support.h"
#include "core/schema/schema.h"
#include "ui/base/prompter.h"

// Failures show the text, not the bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace korvane::testing {

class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "information", "warning", "error", "question"
        QString text;
        QString caption;
    };

    void message(QWidget*, const QString& text) override { shown.push_back({"message", text, kAppTitle}); }
    void information(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({"information", text, caption});
    }
    void warning(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({"warning", text, caption});
    }
    void error(QWidget*, const QString& text) override { shown.push_back({"error", text, kAppTitle}); }
    bool question(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({"question", text, caption});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

    // The texts shown so far, in order.
    QStringList texts() const {
        QStringList out;
        for (const auto& s : shown)
            out << s.text;
        return out;
    }
    QString last() const { return shown.empty() ? QString() : shown.back().text; }

    std::vector<Shown> shown;
    std::deque<bool> answers;
};

// Whatever has the keys now: an open pop-up, else the focused widget.
inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget();
}

// Runs the check on the modal dialog once it is open on the screen; the
// check closes it.
inline void whenModalOpens(std::function<void(QWidget*)> check) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        check(modal);
    });
    timer->start();
}

// A temporary home with a new book and the administrator logged in.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() : home(dir.path()) {
        Settings settings;
        ctx = std::make_unique<AppContext>(home, settings, openBook(home, settings, true));
        LoginOutcome out = login(ctx->db, kAdminUserName, "", Date{2024, 3, 15}, ctx->session);
        EXPECT_TRUE(out.ok) << out.message;
    }

    TempDir dir;
    HomeFolder home;
    std::unique_ptr<AppContext> ctx;
    ScriptedPrompter prompter;
};

} // namespace korvane::testing
