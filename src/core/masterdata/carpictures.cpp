/*
 * Turns a plate into an escaped picture file name and derives the thumbnail and temporary names
 * from it. It copies, renames and removes those files, returning an error message string that is
 * empty on success instead of throwing. It checks a compression percent, lays out the gallery's
 * grid of boxes, and maps gallery image names to car IDs. adoptLegacyPictureNames moves pictures
 * saved under the older naming, in which '_' was not escaped, to their current names.
 */
#include "core/masterdata/carpictures.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/text/fileerrors.h"
#include "core/db/database.h"

namespace korvane {

namespace {

// Box geometry: each box is 216×234, placed every 224×240 pixels, so neighbouring boxes have gaps
// of 8 and 6 pixels.
constexpr int kBoxWidth = 216;
constexpr int kBoxHeight = 234;
constexpr int kBoxStepX = 224;
constexpr int kBoxStepY = 240;
constexpr int kBoxLeft = 16;
constexpr int kBoxTop = 8;
constexpr std::string_view kImagePrefix = "Img_";

// legacyNames: the names of pictures stored before '_' was escaped.
bool needsEscape(unsigned char c, bool first, bool legacyNames = false) {
    // In legacy mode '_' passes through unchanged, which rebuilds the older file name; every other
    // byte is handled as it is now.
    if (legacyNames && c == '_')
        return false;
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    // '%' is escaped so the escape sequence stays unambiguous. '_' is escaped so no plate can
    // encode to another plate's "_YS" or "_temp" name.
    case '%':
    case '_':
        return true;
    // Only a leading dot is escaped, so a name never begins with '.': ".A" becomes "%2EA.jpg".
    case '.':
        return first;
    default:
        return false;
    }
}

// Appends to the whole name instead of replacing the extension: "A.jpg" plus "_YS.jpg" gives
// "A.jpg_YS.jpg".
std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

std::string errorText(const std::error_code& ec) {
    // Operating-system codes are worded by fileErrorCause; codes of other categories use the
    // library's message.
    return ec.category() == std::generic_category() || ec.category() == std::system_category()
               ? fileErrorCause(ec.value())
               : ec.message();
}

} // namespace

namespace {

std::string encodedFileName(std::string_view plate, bool legacyNames) {
    static const char* const hex = "0123456789ABCDEF";
    std::string name;
    bool first = true;
    for (unsigned char c : plate) {
        if (needsEscape(c, first, legacyNames)) {
            name += '%';
            // The high nibble comes first: ':' (0x3A) becomes "%3A". Bytes of 0x80 and above, such
            // as those in UTF-8 plates, are kept as they are.
            name += hex[c >> 4];
            name += hex[c & 0xF];
        } else {
            name += static_cast<char>(c);
        }
        first = false;
    }
    return name + ".jpg";
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string pictureFileName(std::string_view plate) { return encodedFileName(plate, false); }

int adoptLegacyPictureNames(Database& db, const std::filesystem::path& imageDir) {
    int moved = 0;
    // Only plates containing a literal underscore are selected, because only those have a legacy
    // name that differs from the current one.
    Query q = db.query("SELECT theNum FROM SCar WHERE theNum LIKE '%\\_%' ESCAPE '\\'");
    while (q.next()) {
        const std::string plate = q.getText(0);
        // The old name of such a plate may be another car's thumbnail or
        // temporary file ("A.jpg" + "_YS.jpg"): that one stays where it is.
        if (endsWith(plate, ".jpg_YS") || endsWith(plate, ".jpg_temp"))
            continue;
        const PictureFiles now = pictureFiles(imageDir, plate);
        const std::filesystem::path legacy = imageDir / encodedFileName(plate, true);
        std::error_code ec;
        // Skips the plate when there is no legacy file, or when the current name is already taken,
        // so no file is ever overwritten.
        if (!std::filesystem::exists(legacy, ec) || std::filesystem::exists(now.picture, ec))
            continue;
        std::filesystem::rename(legacy, now.picture, ec);
        if (ec)
            continue;
        ++moved;
        // A failed thumbnail rename is ignored; the count covers main pictures only.
        std::filesystem::rename(withSuffix(legacy, "_YS.jpg"), now.thumbnail, ec);
    }
    return moved;
}

PictureFiles pictureFiles(const std::filesystem::path& imageDir, std::string_view plate) {
    PictureFiles f;
    f.picture = imageDir / pictureFileName(plate);
    f.thumbnail = withSuffix(f.picture, "_YS.jpg");
    f.temporary = withSuffix(f.picture, "_temp.jpg");
    return f;
}

PictureSize compressedSize(PictureSize stored, int percent) {
    const auto side = [percent](int length) {
        // The 64-bit product keeps percent × length from overflowing int. The division truncates:
        // 50% of 1001 gives 500.
        return static_cast<int>(static_cast<std::int64_t>(percent) * length / 100);
    };
    return {side(stored.width), side(stored.height)};
}

std::string compressionRefusal(PictureSize stored, int percent) {
    if (percent <= 0)
        return kPercentZero;
    if (percent > 100)
        return kPercentAbove100;
    const std::int64_t w = static_cast<std::int64_t>(percent) * stored.width / 100;
    const std::int64_t h = static_cast<std::int64_t>(percent) * stored.height / 100;
    // Uses the same arithmetic as compressedSize, so any size that would shrink to zero is
    // refused: 1% of a width of 50 gives 0.
    if (w < 1 || h < 1)
        return kCompressedTooSmall;
    return {};
}

std::optional<int> parsePercent(std::string_view text) {
    // At most nine digits always fits in an int.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading '-', so signs are refused here. "050" gives 50. "0" parses, and
    // compressionRefusal then refuses it.
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

PixelRect galleryBox(int index) {
    // Column is index % kGalleryColumns and row is index / kGalleryColumns. Column 1, row 2 gives
    // left 240 and top 488.
    return {(index % kGalleryColumns) * kBoxStepX + kBoxLeft, (index / kGalleryColumns) * kBoxStepY + kBoxTop,
            kBoxWidth, kBoxHeight};
}

PixelRect galleryImageArea() {
    return {8, 16, kThumbnailSide, kThumbnailSide};
}

PixelRect galleryExtent(int count) {
    // Fewer boxes than a full row use only that many columns. Rows round up, and any count of zero
    // or less returns an empty rectangle.
    const int columns = count < kGalleryColumns ? count : kGalleryColumns;
    const int rows = (count + kGalleryColumns - 1) / kGalleryColumns;
    if (count <= 0)
        return {0, 0, 0, 0};
    // Takes the box in the last row's rightmost used column, even when that row is only partly
    // filled. The margins are then added on the right and bottom.
    const PixelRect last = galleryBox((rows - 1) * kGalleryColumns + columns - 1);
    return {0, 0, last.left + last.width + kBoxLeft, last.top + last.height + kBoxTop};
}

std::string galleryImageName(std::int64_t carId) {
    return std::string(kImagePrefix) + std::to_string(carId);
}

std::optional<std::int64_t> galleryCarId(std::string_view imageName) {
    if (imageName.substr(0, kImagePrefix.size()) != kImagePrefix)
        return std::nullopt;
    const std::string_view digits = imageName.substr(kImagePrefix.size());
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // A bare "Img_" or any trailing non-digit gives nullopt.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return id;
}

std::vector<GalleryCar> galleryCars(Database& db) {
    std::vector<GalleryCar> cars;
    Query q = db.query("SELECT ID, theNum FROM SCar WHERE ID > 0 ORDER BY ID");
    // A NULL plate becomes an empty string.
    while (q.next())
        cars.push_back({q.getInt(0), q.isNull(1) ? std::string() : q.getText(1)});
    return cars;
}

std::optional<std::string> carPlate(Database& db, std::int64_t id) {
    auto v = db.scalar("SELECT theNum FROM SCar WHERE ID = ?", {static_cast<long long>(id)});
    if (!v)
        return std::nullopt;
    return v->toText();
}

std::string makePictureFolder(const std::filesystem::path& imageDir) {
    std::error_code ec;
    if (std::filesystem::is_directory(imageDir, ec))
        return {};
    std::filesystem::create_directories(imageDir, ec);
    if (ec)
        return "无法创建图片文件夹 " + imageDir.string() + "：" + errorText(ec);
    return {};
}

std::string copyPicture(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Copied beside the target first, so that a broken copy never replaces
    // the stored picture.
    const std::filesystem::path part = withSuffix(to, ".part");
    std::error_code ec;
    std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) {
        const auto expected = std::filesystem::file_size(from, ec);
        // If the copy's size differs from the source's, it is reported as io_error. An error while
        // reading either size keeps its own code.
        if (!ec && std::filesystem::file_size(part, ec) != expected && !ec)
            ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return "无法复制图片 " + from.string() + " 到 " + to.string() + "：" + errorText(ec);
    }
    // The stored picture is replaced only at this final rename.
    return replaceWith(part, to);
}

std::string replaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        // On failure the temporary file is removed, so no stray copy stays behind.
        std::filesystem::remove(temporary, ignored);
        return "无法写入图片 " + target.string() + "：" + errorText(ec);
    }
    return {};
}

std::string renamePictures(const std::filesystem::path& imageDir, std::string_view oldPlate,
                           std::string_view newPlate) {
    const PictureFiles from = pictureFiles(imageDir, oldPlate);
    const PictureFiles to = pictureFiles(imageDir, newPlate);
    // Identical encoded names, such as an unchanged plate, leave the files alone.
    if (from.picture == to.picture)
        return {};
    std::error_code ec;
    const std::pair<std::filesystem::path, std::filesystem::path> moves[] = {{from.picture, to.picture},
                                                                             {from.thumbnail, to.thumbnail}};
    // Every pair is checked before anything moves, so a name conflict changes nothing. A rename
    // failure in the second pass can still leave the picture moved without its thumbnail.
    for (const auto& [source, target] : moves) {
        if (std::filesystem::exists(source, ec) && std::filesystem::exists(target, ec))
            return "车牌号 " + std::string(newPlate) + " 已有图片 " + target.string() + "，车辆 " +
                   std::string(oldPlate) + " 的图片未改名";
    }
    for (const auto& [source, target] : moves) {
        if (!std::filesystem::exists(source, ec))
            continue;
        std::filesystem::rename(source, target, ec);
        if (ec)
            return "无法把图片 " + source.string() + " 改名为 " + target.string() + "：" + errorText(ec);
    }
    return {};
}

bool removeFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Returns false both when there was no file and on an error; the error itself is dropped.
    return std::filesystem::remove(file, ec);
}

} // namespace korvane
