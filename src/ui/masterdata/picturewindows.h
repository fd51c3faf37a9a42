// The picture windows of the cars, opened from the car management window:
// TfrmPic_M manages one car's picture (open, upload, compress, delete),
// TfrmPic_V shows one picture, TfrmPic_List is the gallery of every car's
// thumbnail. File names, sizes and places come from
// core/masterdata/carpictures.h; JPEG reading, scaling and writing is done
// here with QImage.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/masterdata/carpictures.h"

class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace korvane {

class AppContext;
class Prompter;

class TfrmPic_M : public QDialog {
    Q_OBJECT
public:
    // The window of the car with that plate; its caption is the plate.
    TfrmPic_M(AppContext& ctx, Prompter& prompter, const std::string& plate, QWidget* parent = nullptr);

    // Asks for the file "打开" loads; an empty text when the user gives up.
    // Tests replace it.
    std::function<QString()> openFile;

    void openClick();     // 打开
    void uploadClick();   // 上传
    void compressClick(); // 压缩
    void deleteClick();   // 删除
    // Shows the stored picture, if there is one, and takes its size.
    void reload();

    const PictureFiles& files() const { return files_; }
    PictureSize storedSize() const { return stored_; }
    const QString& pickedFile() const { return picked_; }
    QLabel* imageLabel() const { return image_; }
    QLineEdit* percentField() const { return percent_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* uploadButton() const { return upload_; }
    QPushButton* compressButton() const { return compress_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void showImage(const QImage& image);

    AppContext& ctx_;
    Prompter& prompter_;
    PictureFiles files_;
    QString picked_;
    PictureSize stored_;
    QLabel* image_;
    QLineEdit* percent_;
    QPushButton* open_;
    QPushButton* upload_;
    QPushButton* compress_;
    QPushButton* delete_;
    QPushButton* exit_;
};

class TfrmPic_V : public QDialog {
    Q_OBJECT
public:
    // Shows the file at its own size; an empty window when it is missing.
    TfrmPic_V(const QString& caption, const std::filesystem::path& file, QWidget* parent = nullptr);

    QLabel* imageLabel() const { return image_; }

private:
    QLabel* image_;
};

class TfrmPic_List : public QDialog {
    Q_OBJECT
public:
    TfrmPic_List(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // Lays out one box per car, with its thumbnail when there is one.
    void FormShow();
    // What a click on an image area does: the viewer of that car's picture.
    void openViewer(std::int64_t carId);

    // How the viewer is shown; tests replace it.
    std::function<void(QDialog&)> runDialog = [](QDialog& d) { d.exec(); };

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* canvas() const { return canvas_; }
    const std::vector<QGroupBox*>& boxes() const { return boxes_; }
    const std::vector<QLabel*>& imageAreas() const { return images_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& ctx_;
    Prompter& prompter_;
    QScrollArea* scroll_;
    QWidget* canvas_;
    std::vector<QGroupBox*> boxes_;
    std::vector<QLabel*> images_;
};

} // namespace korvane
