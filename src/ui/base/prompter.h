// Every message box and Yes/No question of the program goes through a
// Prompter, so that tests can read the messages and answer the questions.
#pragma once

#include <QString>

class QWidget;

namespace korvane {

inline const QString kAppTitle = QStringLiteral("Korvane车辆管理软件");

class Prompter {
public:
    virtual ~Prompter() = default;
    // A plain message with the program's title as caption.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A message with an information icon.
    virtual void information(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A warning icon and an OK button.
    virtual void warning(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A failure of the database, a file or the network.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Yes/No with a question icon; No is the default button.
    virtual bool question(QWidget* parent, const QString& text, const QString& caption) = 0;
};

// The real one: message boxes.
class MessageBoxPrompter : public Prompter {
public:
    void message(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text, const QString& caption) override;
    void warning(QWidget* parent, const QString& text, const QString& caption) override;
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text, const QString& caption) override;
};

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

} // namespace korvane
