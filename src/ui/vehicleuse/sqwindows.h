// The application list windows: management (modify, delete), approval
// (approve with the applicant's text message, cancel), use (the trip entry
// form filled from the application), query (export) and print.
#pragma once

#include <functional>
#include <string>

#include "core/vehicleuse/sqentry.h"
#include "ui/data/doclistwindow.h"

namespace korvane {

class TfrmSQ_M : public DocListWindow {
    Q_OBJECT
public:
    TfrmSQ_M(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmSQ_S : public DocListWindow {
    Q_OBJECT
public:
    TfrmSQ_S(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // "审核 &S" on the current application.
    bool approve(std::int64_t id);
    // "取消审核 &Q"
    bool cancel(std::int64_t id);

    // Sends the approval notice through the gateway and gives its result
    // text; runs off the window's thread. Tests replace it.
    std::function<std::string(const SmsNotice&)> sendNotice;

private:
    AppContext& ctx_;
    Prompter& prompter_;
};

class TfrmSQ_U : public DocListWindow {
    Q_OBJECT
public:
    TfrmSQ_U(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // "用车": the trip entry form filled from the application, shown modally.
    bool use(std::int64_t id);

    // Shows the filled trip form; returns whether a trip was saved. Tests
    // replace it to look at the form.
    std::function<bool(QDialog& form)> showForm;

private:
    AppContext& ctx_;
    Prompter& prompter_;
};

class TfrmSQ_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmSQ_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

class TfrmSQ_P : public DocListWindow {
    Q_OBJECT
public:
    TfrmSQ_P(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
