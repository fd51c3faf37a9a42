// The one guard every handler that reaches core goes through: a failure is
// written to the failure log and shown in one message box, the operation
// stops, and the program keeps running (an exception escaping a slot or an
// event handler would end it).
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

#include "core/data/failurelog.h"
#include "core/db/database.h"
#include "core/spreadsheet/error.h"
#include "ui/base/prompter.h"

class QWidget;

namespace korvane {

// The text a user reads for a failure that was logged at the given line:
// the failure's own Chinese text, or "内部错误" with the log line for a
// fault of the program itself (a std::logic_error such as map::at, an
// unknown exception).
QString failureText(const std::exception* e, const FailureLog& log, long line);

// Runs fn; returns false when it failed (after logging and showing it).
template <class Fn>
bool guarded(QWidget* parent, Prompter& prompter, FailureLog& log, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        try {
            const long line = log.write(e);
            prompter.error(parent, failureText(&e, log, line));
        } catch (...) {
        }
    } catch (...) {
        try {
            const long line = log.write("internal", "unknown exception");
            prompter.error(parent, failureText(nullptr, log, line));
        } catch (...) {
        }
    }
    return false;
}

} // namespace korvane
