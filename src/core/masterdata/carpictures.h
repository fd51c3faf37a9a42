// The pictures of the cars: one JPEG per car in Image/ of the home folder,
// named after the plate, with a 200 by 200 thumbnail beside it. Here are the
// file names, the sizes of a compression, the places of the gallery's boxes
// and the file steps; reading, scaling and writing JPEG is the ui's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class Database;

inline constexpr int kThumbnailSide = 200;

inline constexpr const char* kPictureUploaded = "图片上传 成功！";
inline constexpr const char* kPictureCompressed = "图片压缩 成功！";
inline constexpr const char* kPictureDeleted = "图片删除 成功！";
inline constexpr const char* kPercentZero = "压缩比例 不能为 0！请重新录入！";
inline constexpr const char* kCompressedTooSmall = "压缩后的图片太小！请加大压缩比例！";
inline constexpr const char* kPercentAbove100 = "压缩比例 不能大于 100！压缩后的图片不能比原图大！";

// The file name of a car's picture: the plate, then ".jpg". Characters that
// could lead out of the picture folder or that a file name cannot hold
// (/ \ : * ? " < > |, control characters), a '%' and a leading '.' are
// written as %XX, and so is '_': the thumbnail and the temporary file add
// "_YS.jpg" and "_temp.jpg", so with no '_' of its own a picture's name can
// never be another car's thumbnail or temporary file (plate "A.jpg_YS" is
// not car A's thumbnail). Everything else, Chinese characters included,
// stays as it is.
std::string pictureFileName(std::string_view plate);

struct PictureFiles {
    std::filesystem::path picture;   // Image/<plate>.jpg
    std::filesystem::path thumbnail; // Image/<plate>.jpg_YS.jpg
    std::filesystem::path temporary; // Image/<plate>.jpg_temp.jpg, while one is written
};
PictureFiles pictureFiles(const std::filesystem::path& imageDir, std::string_view plate);

// Gives the pictures stored under the names of an earlier version (which
// did not escape '_' in a plate) the names of today, so that they stay
// with their car. Returns how many pictures were moved; a file that cannot
// be moved stays where it is.
int adoptLegacyPictureNames(Database& db, const std::filesystem::path& imageDir);

struct PictureSize {
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PictureSize&) const = default;
};

// A compression by a percentage: each side times the percentage, divided by
// 100, in integers (1000 by 750 at 33 is 330 by 247).
PictureSize compressedSize(PictureSize stored, int percent);
// Why that compression is refused (percentage 0, above 100 — a compression
// never makes the picture larger —, or a side below one pixel), or empty.
std::string compressionRefusal(PictureSize stored, int percent);
// The percentage field's text as a number; nothing for an empty field or one
// that is not made of digits.
std::optional<int> parsePercent(std::string_view text);

// ---- the gallery (TfrmPic_List)

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

inline constexpr int kGalleryColumns = 4;
// The framed box of the car at position index (from 0), four to a row.
PixelRect galleryBox(int index);
// The image area inside each box.
PixelRect galleryImageArea();
// Width and height that hold the boxes of count cars with the margins.
PixelRect galleryExtent(int count);

// The image area's name "Img_<ID>", and the ID read back from it.
std::string galleryImageName(std::int64_t carId);
std::optional<std::int64_t> galleryCarId(std::string_view imageName);

struct GalleryCar {
    std::int64_t id = 0;
    std::string plate;
};
// The cars with ID > 0, ordered by ID.
std::vector<GalleryCar> galleryCars(Database& db);
// The plate of a car, if the car exists.
std::optional<std::string> carPlate(Database& db, std::int64_t id);

// ---- file steps

// Creates the picture folder when it is missing. Returns an error text, or
// empty.
std::string makePictureFolder(const std::filesystem::path& imageDir);
// Copies the picked file onto the car's picture, replacing it. Returns an
// error text, or empty when the copy is complete.
std::string copyPicture(const std::filesystem::path& from, const std::filesystem::path& to);
// Puts a written temporary file in place of the target (replacing it).
std::string replaceWith(const std::filesystem::path& temporary, const std::filesystem::path& target);
// After a plate rename: the car's picture and thumbnail take the new plate's
// names. Nothing is overwritten: when the new plate already has a picture or
// thumbnail, nothing is renamed. Returns an error text, or empty (also when
// the car has no picture).
std::string renamePictures(const std::filesystem::path& imageDir, std::string_view oldPlate,
                           std::string_view newPlate);
// Removes a file if it is there; true when it was.
bool removeFile(const std::filesystem::path& file);

} // namespace korvane
