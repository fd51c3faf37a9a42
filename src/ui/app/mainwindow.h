// The main window: an MDI frame with the menu tree, the toolbar, the
// background picture and the status bar.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QUrl>
#include <filesystem>

class QAction;
class QLabel;
class QMdiArea;
class QToolButton;

namespace korvane {

class AppContext;
class Prompter;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // Applies the login's rights to the menu and fills the status bar; called
    // once, right before the window is first shown.
    void applyLogin();
    // Shows the window by the screen-size rules.
    void showForScreen(const QSize& screen);

    // Opens the window of a menu item ("TTII") if the item is visible now.
    void openItem(const QString& mnum);
    // The start-up check, when the organisation asks for it: every reminder
    // window with something due, queried, then the user's approved
    // applications not yet used; the last opened is in front.
    void myTX();

    // The help item: the configured help address when it is set and
    // answers, otherwise the user's guide that came with the program. A
    // missing guide is said in a message. Returns what was opened (empty:
    // nothing).
    QUrl openHelp();
    // Where the guide is looked for: the folder of the program (by default
    // the running executable's).
    void setProgramDir(std::filesystem::path dir) { programDir_ = std::move(dir); }

    // Seconds the help address may take to answer before the guide opens.
    static constexpr long kHelpCheckSeconds = 3;

    QAction* action(const QString& mnum) const { return actions_.value(mnum); }
    QAction* topMenu(int top) const { return tops_.value(top); }
    QToolButton* toolButton(const QString& caption) const { return buttons_.value(caption); }
    QMdiArea* mdiArea() const { return mdi_; }
    QLabel* statusPanel(int index) const;
    // The status bar's right end: which book is open.
    QLabel* bookLabel() const { return book_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // How often a program on a server book looks for other clerks' changes.
    static constexpr int kFollowIntervalMs = 2000;

private:
    void buildMenu();
    void buildToolbar();
    void buildStatusBar();
    void followOtherClerks();
    void openUrl(const std::string& url);
    void openWindow(int top, int item);
    // A child window of the MDI area, shown maximised; null for a class
    // without a window.
    QWidget* openChild(std::string_view windowClass);
    void loadBackground();
    void updateBackground();

    AppContext& ctx_;
    Prompter& prompter_;
    QMdiArea* mdi_;
    QMap<QString, QAction*> actions_;
    QMap<int, QAction*> tops_;
    QMap<QString, QToolButton*> buttons_;
    QList<QLabel*> panels_;
    QLabel* book_ = nullptr;
    QPixmap background_;
    bool customBackground_ = false;
    std::filesystem::path programDir_;
};

} // namespace korvane
