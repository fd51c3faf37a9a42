/*
 * Holds an exclusive flock on the lock file in dataDir for the life of an InstanceLock, after
 * making that folder private to its owner. The constructor never throws: it records Held or Busy,
 * or leaves Failed with a cause, and refusal turns that state into the message a user reads. The
 * destructor releases the lock only when it was taken.
 */
#include "core/files/instancelock.h"

#include "core/text/fileerrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

void makePrivateDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!dir.parent_path().empty())
        std::filesystem::create_directories(dir.parent_path(), ec);
    // EEXIST is accepted because the folder may already exist; the stat below then checks that it
    // is a folder.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("无法创建文件夹：" + dir.string() + "：" + fileErrorCause(errno));
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error("无法创建文件夹：" + dir.string());
    // A folder of another owner (or on a file system without modes) is left
    // as it is; the lock or the book then says what is wrong.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::chmod(dir.c_str(), 0700);
}

InstanceLock::InstanceLock(const std::filesystem::path& dataDir) : file_(dataDir / "korvane.lock") {
    try {
        makePrivateDirectory(dataDir);
    } catch (const std::exception& e) {
        failure_ = e.what();
        return;
    }
    // The file is created with mode 0600 if absent; an existing file is opened without truncation,
    // since only the lock matters.
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = fileErrorCause(errno);
        return;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock, so no failure text is kept; any other
        // error stays Failed with its cause.
        if (err == EWOULDBLOCK) {
            state_ = State::Busy;
        } else {
            failure_ = fileErrorCause(err);
        }
        return;
    }
    // The descriptor stays open so the lock lasts until the destructor runs or the process exits.
    fd_ = fd;
    state_ = State::Held;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

std::string InstanceLock::refusal() const {
    switch (state_) {
    case State::Held:
        return {};
    case State::Busy:
        return "Korvane车辆管理软件 已经打开了！";
    case State::Failed:
        break;
    }
    // Only the Failed state reaches this line, where failure_ names the cause.
    return "无法创建锁文件：" + file_.string() + "（" + failure_ +
           "）。请检查该文件夹是否可写，或该文件是否属于其他用户。";
}

} // namespace korvane
