#include "ui/base/guard.h"

#include "core/text/money.h"

namespace korvane {

QString failureText(const std::exception* e, const FailureLog& log, long line) {
    // Database, spreadsheet and file failures and an amount that is no
    // amount carry a text for the user; anything else (map::at, a bad cast)
    // is a fault of the program.
    if (dynamic_cast<const std::runtime_error*>(e) || dynamic_cast<const MoneyParseError*>(e))
        return QString::fromStdString(e->what());
    QString text = QStringLiteral("内部错误");
    if (line > 0)
        text += QStringLiteral("（详见日志 %1 第 %2 行）")
                    .arg(QString::fromStdString(log.file().string()))
                    .arg(line);
    return text;
}

} // namespace korvane
