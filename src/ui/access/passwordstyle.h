// Password edits of the login and password dialogs show "@" for every typed
// character. Qt has no setter for the echo character, only a style hint, so a
// small proxy style answers that hint and passes everything else on.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace korvane {

inline constexpr char16_t kPasswordEchoCharacter = u'@';

class PasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return kPasswordEchoCharacter;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The one instance shared by every password edit; the application owns it.
inline QStyle* passwordStyle() {
    static QPointer<PasswordStyle> style;
    if (!style) {
        style = new PasswordStyle();
        style->setParent(qApp);
    }
    return style;
}

// Turns the edit into a password edit of at most maxLength characters that
// echoes "@".
inline void makePasswordEdit(QLineEdit* edit, int maxLength) {
    edit->setStyle(passwordStyle());
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(maxLength);
}

} // namespace korvane
