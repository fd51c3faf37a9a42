#include "ui/data/sheetloading.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <string>
#include <thread>

namespace korvane {

namespace {

// A busy cursor for a scope.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void runOffWindowThread(const std::function<void()>& work) {
    BusyCursor busy;
    QEventLoop loop;
    std::exception_ptr failure;
    // The worker tells the loop through its event queue; a quit queued
    // before exec() starts is still seen by it.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

SheetData loadSheet(const std::filesystem::path& path, std::string_view sheetName) {
    SheetData sheet;
    const std::string name(sheetName);
    runOffWindowThread([&] { sheet = readSheet(path, name); });
    return sheet;
}

} // namespace korvane
