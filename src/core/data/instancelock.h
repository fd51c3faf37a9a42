// One running program per home folder: a lock file in Data/ held while the
// program runs. The system drops the lock when the process ends, however it
// ends, so a crash never leaves the book locked.
#pragma once

#include <filesystem>

namespace korvane {

class InstanceLock {
public:
    // Tries to take the lock; held() tells whether it was taken.
    explicit InstanceLock(const std::filesystem::path& dataDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace korvane
