/*
 * Takes an exclusive, non-blocking flock on korvane.lock in the data folder and keeps the
 * descriptor open for the object's life. A failed open or lock leaves fd_ at -1, which held()
 * reports.
 */
#include "core/data/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {

InstanceLock::InstanceLock(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    auto file = dataDir / "korvane.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // LOCK_NB makes a second instance fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace korvane
