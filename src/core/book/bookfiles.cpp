/*
 * Gives the book's file steps their small helpers: a companion name made by appending a suffix, a
 * presence test that does not follow links, removal of a file and its journal with errors ignored,
 * an fsync flush, and a check whether the environment names a step to fail.
 */
#include "core/book/bookfiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/db/database.h"
#include "core/text/fileerrors.h"

namespace korvane::bookfiles {

std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path p = file;
    p += std::string(suffix);
    return p;
}

bool present(const std::filesystem::path& p) {
    std::error_code ec;
    // symlink_status looks at the name itself, so a dangling link counts as present; an error
    // yields an unknown status, and then exists is false.
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

void removeQuietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
    std::filesystem::remove(sibling(p, "-journal"), ec);
}

void syncFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw DbError("无法写入文件：" + file.string() + "：" + fileErrorCause(err));
    }
    ::close(fd);
}

bool faultInjected(std::string_view step) {
    const char* faults = std::getenv("KORVANE_FAULTS");
    // A substring match, so the step fires whenever its name appears anywhere in the variable's
    // text.
    return faults && std::strstr(faults, std::string(step).c_str());
}

} // namespace korvane::bookfiles
