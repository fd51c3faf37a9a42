/*
 * Maps a system error number to a short cause a clerk can read, grouping related numbers under one
 * text and falling back to the system's own message.
 */
#include "core/text/fileerrors.h"

#include <cerrno>
#include <cstring>

namespace korvane {

std::string fileErrorCause(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return "磁盘已满";
    case EACCES:
    case EPERM:
        return "没有写入权限";
    case EROFS:
        return "磁盘是只读的";
    case ENOENT:
    case ENOTDIR:
        return "文件夹不存在";
    case EISDIR:
        return "同名的文件夹已存在";
    case EEXIST:
        return "文件已存在";
    case EIO:
        return "磁盘读写错误";
    case EBUSY:
    case ETXTBSY:
        return "文件正被使用";
    // A zero error number gets its own text instead of the system's.
    case 0:
        return "原因不明";
    default:
        return std::strerror(errnum);
    }
}

} // namespace korvane
