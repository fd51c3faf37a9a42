/*
 * Checks that a chosen picture is a JPEG file and copies it over the home folder's background
 * file, or deletes that file. Every failure reaches the caller as DbError, with the path in the
 * message.
 */
#include "core/maintenance/background.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/files/ini.h"
#include "core/text/fileerrors.h"

namespace korvane {

bool isJpegFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[3] = {};
    // A file that cannot be opened, or that is shorter than three bytes, fails this read and
    // counts as not JPEG.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    return head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

void saveBackground(const HomeFolder& home, const std::filesystem::path& picture) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(picture, ec))
        throw DbError("图片文件不存在：" + picture.string());
    if (!isJpegFile(picture))
        throw DbError("所选文件不是JPEG图片：" + picture.string());
    std::ifstream in(picture, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Only bad() is tested, because reading to the end sets eofbit and failbit even on a good
    // read.
    if (in.bad())
        throw DbError("无法读取图片文件：" + picture.string());
    try {
        writeFileAtomically(home.backgroundFile(), bytes);
    } catch (const std::runtime_error& e) {
        throw DbError(e.what());
    }
}

void clearBackground(const HomeFolder& home) {
    std::error_code ec;
    // With an error_code, removing a file that is not there just returns false and leaves ec
    // clear, so only real failures throw.
    std::filesystem::remove(home.backgroundFile(), ec);
    if (ec)
        throw DbError("无法删除背景图：" + home.backgroundFile().string() + "：" + fileErrorCause(ec.value()));
}

} // namespace korvane
