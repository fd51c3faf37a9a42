// One running program per home folder: a lock file in Data/ held while the
// program runs. The system drops the lock when the process ends, however it
// ends, so a crash never leaves the book locked. korvane-admin takes the same
// lock for the commands that replace the book's file.
#pragma once

#include <filesystem>
#include <string>

namespace korvane {

class InstanceLock {
public:
    enum class State {
        Held,   // this process holds the lock
        Busy,   // another process holds it: the program is open on this home
        Failed, // the lock file could not be made or opened (read-only home, another user's lock)
    };

    // Tries to take the lock; state() tells how that went.
    explicit InstanceLock(const std::filesystem::path& dataDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return state_ == State::Held; }
    State state() const { return state_; }
    // The lock file, and why it could not be taken when state() is Failed.
    const std::filesystem::path& file() const { return file_; }
    const std::string& failure() const { return failure_; }
    // The message a user reads when the lock was not taken.
    std::string refusal() const;

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::filesystem::path file_;
    std::string failure_;
};

// Creates the folder, readable by its owner only, or narrows an existing one
// to its owner. Throws std::runtime_error with the path when it cannot.
void makePrivateDirectory(const std::filesystem::path& dir);

} // namespace korvane
