/*
 * Windows for a car's picture files, whose paths pictureFiles derives from the image folder and
 * the plate. TfrmPic_M changes those files on disk. Open previews a JPEG and enables upload;
 * upload copies it in and rebuilds the thumbnail; compress rescales the stored picture by a
 * percent; delete removes the picture and its thumbnail. Each button handler runs inside guarded,
 * and the successful paths end with reload, which re-reads the picture and its size into stored_.
 * TfrmPic_V shows one file, and TfrmPic_List places one box per car on a canvas, opening the
 * viewer when its image is left-clicked.
 */
#include "ui/masterdata/picturewindows.h"

#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

constexpr int kPictureWindowWidth = 700;
constexpr int kPictureWindowHeight = 600;
constexpr int kGalleryWidth = 960;
constexpr int kGalleryHeight = 530;
// The top of QImage's 0..100 quality scale.
constexpr int kJpegQuality = 100;

QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

bool isPictureFile(const std::filesystem::path& p) {
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Reads a file as JPEG, whatever its name says; error gets the reader's text.
QImage readJpeg(const QString& path, QString* error) {
    // With the format fixed and autodetection off, a file that is not JPEG data fails and yields
    // the reader's error.
    QImageReader reader(path, "jpeg");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

// The picture drawn stretched onto a bitmap of the given size (the aspect
// ratio is not kept), written as a JPEG at full quality to the temporary
// file and put in place of the target. Returns an error text, or empty.
QString writeStretched(const QImage& source, PictureSize size, const std::filesystem::path& temporary,
                       const std::filesystem::path& target) {
    const QImage scaled =
        source.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return QStringLiteral("内存不足，无法生成 %1 × %2 的图片").arg(size.width).arg(size.height);
    // Writing goes to the temporary file first; on failure it is removed and the target is left
    // alone.
    if (!scaled.save(qpath(temporary), "JPG", kJpegQuality)) {
        removeFile(temporary);
        return QStringLiteral("无法写入图片 ") + qpath(temporary);
    }
    return qs(replaceWith(temporary, target));
}

QScrollArea* pictureArea(QWidget* parent, QLabel** label) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("ScrollBox1");
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* image = new QLabel;
    image->setObjectName("Image1");
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(image);
    // The label keeps its own size, and the area scrolls when the picture is larger.
    scroll->setWidgetResizable(false);
    *label = image;
    return scroll;
}

void showAtOwnSize(QLabel* label, const QImage& image) {
    label->setPixmap(QPixmap::fromImage(image));
    // Sizing the label to the image lets the scroll area scroll over the whole picture.
    label->resize(image.size());
}

} // namespace

// ---- TfrmPic_M -------------------------------------------------------------

TfrmPic_M::TfrmPic_M(AppContext& ctx, Prompter& prompter, const std::string& plate, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter), files_(pictureFiles(ctx.home.imageDir(), plate)) {
    setObjectName("TfrmPic_M");
    setWindowTitle(qs(plate));
    resize(kPictureWindowWidth, kPictureWindowHeight);

    auto* bar = new QWidget(this);
    bar->setObjectName("Panel1");
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar->setPalette(white);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 6, 8, 6);
    auto button = [this, bar, h](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(name);
        // Without this, Enter in the percent field would press a dialog button.
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    open_ = button("Button1", QStringLiteral("打开"));
    upload_ = button("Button2", QStringLiteral("上传"));
    h->addSpacing(12);
    h->addWidget(new QLabel(QStringLiteral("压缩比例："), bar));
    percent_ = new QLineEdit(QStringLiteral("100"), bar);
    percent_->setObjectName("Edit1");
    percent_->setMaxLength(4);
    percent_->setFixedWidth(50);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Up to four digits; an empty text is allowed and makes compress do nothing.
    percent_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), percent_));
    h->addWidget(percent_);
    h->addWidget(new QLabel(QStringLiteral("%"), bar));
    compress_ = button("Button3", QStringLiteral("压缩"));
    h->addSpacing(12);
    delete_ = button("Button4", QStringLiteral("删除"));
    exit_ = button("Button5", QStringLiteral("退出"));
    h->addStretch();
    // Upload stays off until open has shown a picked file.
    upload_->setEnabled(false);

    QScrollArea* area = pictureArea(this, &image_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(area, 1);

    // The default asks with a file dialog limited to .jpg names.
    openFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                            QStringLiteral("*.jpg (*.jpg *.JPG)"));
    };
    // Each reaches the picture files; a failure is shown, never thrown on.
    for (auto [button, click] :
         {std::pair{open_, &TfrmPic_M::openClick}, std::pair{upload_, &TfrmPic_M::uploadClick},
          std::pair{compress_, &TfrmPic_M::compressClick}, std::pair{delete_, &TfrmPic_M::deleteClick}})
        connect(button, &QPushButton::clicked, this,
                [this, click] { guarded(this, prompter_, ctx_.log, [&] { (this->*click)(); }); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    // The stored picture, if any, is shown at once, and its size is taken.
    reload();
}

void TfrmPic_M::showImage(const QImage& image) {
    showAtOwnSize(image_, image);
}

void TfrmPic_M::reload() {
    // stored_ is emptied first, so a missing or unreadable picture leaves compress with nothing to
    // do.
    stored_ = {};
    image_->clear();
    image_->resize(0, 0);
    // A missing picture leaves the window blank without a message.
    if (!isPictureFile(files_.picture))
        return;
    QString error;
    const QImage image = readJpeg(qpath(files_.picture), &error);
    if (image.isNull()) {
        prompter_.error(this, error);
        return;
    }
    stored_ = {image.width(), image.height()};
    showImage(image);
}

void TfrmPic_M::openClick() {
    // A missing openFile counts as a cancel.
    const QString path = openFile ? openFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    const QImage image = readJpeg(path, &error);
    if (image.isNull()) {
        prompter_.error(this, error);
        return;
    }
    // Only a preview; nothing is written until upload, which uses picked_.
    showImage(image);
    picked_ = path;
    upload_->setEnabled(true);
}

void TfrmPic_M::uploadClick() {
    if (picked_.isEmpty())
        return;
    const QString failed = QStringLiteral("图片上传 失败！\n");
    // The copy runs only if the folder could be made; an empty error text means success.
    std::string error = makePictureFolder(ctx_.home.imageDir());
    if (error.empty())
        error = copyPicture(picked_.toStdString(), files_.picture);
    if (!error.empty()) {
        prompter_.error(this, failed + qs(error));
        return;
    }
    // A fresh thumbnail for the new picture.
    removeFile(files_.thumbnail);
    QString readError;
    const QImage picture = readJpeg(qpath(files_.picture), &readError);
    // The thumbnail is built from the copied file, stretched to a kThumbnailSide square.
    QString thumbError = picture.isNull() ? readError
                                          : writeStretched(picture, {kThumbnailSide, kThumbnailSide},
                                                           files_.temporary, files_.thumbnail);
    if (!thumbError.isEmpty()) {
        prompter_.error(this, failed + thumbError);
        // Even on failure the picture has been copied, so the window shows it.
        reload();
        return;
    }
    prompter_.message(this, QString::fromUtf8(kPictureUploaded));
    reload();
}

void TfrmPic_M::compressClick() {
    if (stored_.empty())
        return;
    const QString text = percent_->text();
    if (text.isEmpty())
        return;
    // A text that parsePercent rejects, or a percent that compressionRefusal refuses for the
    // stored size, stops here.
    const std::optional<int> percent = parsePercent(text.toStdString());
    if (!percent) {
        prompter_.message(this, QStringLiteral("压缩比例 只能是数字！请重新录入！"));
        return;
    }
    const std::string refusal = compressionRefusal(stored_, *percent);
    if (!refusal.empty()) {
        prompter_.message(this, qs(refusal));
        percent_->setFocus();
        return;
    }
    // The file may have gone since the last reload.
    if (!isPictureFile(files_.picture))
        return;
    QString error;
    const QImage picture = readJpeg(qpath(files_.picture), &error);
    if (picture.isNull()) {
        prompter_.error(this, error);
        return;
    }
    // The picture is overwritten with the compressed one through the temporary file; the thumbnail
    // stays.
    error = writeStretched(picture, compressedSize(stored_, *percent), files_.temporary, files_.picture);
    if (!error.isEmpty()) {
        prompter_.error(this, QStringLiteral("图片压缩 失败！\n") + error);
        return;
    }
    prompter_.message(this, QString::fromUtf8(kPictureCompressed));
    // Re-reading takes the new size into stored_, so a second compress starts from the compressed
    // size.
    reload();
}

void TfrmPic_M::deleteClick() {
    if (!isPictureFile(files_.picture))
        return;
    if (!removeFile(files_.picture)) {
        prompter_.error(this, QStringLiteral("图片删除 失败！\n") + qpath(files_.picture));
        return;
    }
    // A failure to remove the thumbnail is not reported.
    removeFile(files_.thumbnail);
    prompter_.message(this, QString::fromUtf8(kPictureDeleted));
    reload();
}

// ---- TfrmPic_V -------------------------------------------------------------

TfrmPic_V::TfrmPic_V(const QString& caption, const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TfrmPic_V");
    setWindowTitle(caption);
    resize(kPictureWindowWidth, kPictureWindowHeight);
    QScrollArea* area = pictureArea(this, &image_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    if (isPictureFile(file)) {
        // Unlike readJpeg, QImage detects the format here; an unreadable file leaves the window
        // empty without a message.
        const QImage image(qpath(file));
        if (!image.isNull())
            showAtOwnSize(image_, image);
    }
}

// ---- TfrmPic_List ----------------------------------------------------------

TfrmPic_List::TfrmPic_List(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmPic_List");
    setWindowTitle(QStringLiteral("图片列表"));
    resize(kGalleryWidth, kGalleryHeight);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollBox1");
    // The canvas has no layout; FormShow sets its size.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas_ = new QWidget;
    canvas_->setObjectName("Canvas");
    scroll_->setWidget(canvas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    FormShow();
}

void TfrmPic_List::FormShow() {
    // Deleting each box also deletes its image label, so a repeat call starts from an empty
    // canvas.
    for (QGroupBox* box : boxes_)
        delete box;
    boxes_.clear();
    images_.clear();
    std::vector<GalleryCar> cars;
    // If the query fails, cars stays empty and the gallery shows no boxes.
    guarded(this, prompter_, ctx_.log, [&] { cars = galleryCars(ctx_.db); });
    const std::filesystem::path imageDir = ctx_.home.imageDir();
    const PixelRect area = galleryImageArea();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        // Boxes are placed at absolute positions derived from their index.
        const PixelRect r = galleryBox(static_cast<int>(i));
        auto* box = new QGroupBox(qs(cars[i].plate), canvas_);
        box->setObjectName(QStringLiteral("GroupBox_%1").arg(cars[i].id));
        box->setGeometry(r.left, r.top, r.width, r.height);
        auto* image = new QLabel(box);
        // The label's name carries the car id, which eventFilter reads back with galleryCarId.
        image->setObjectName(qs(galleryImageName(cars[i].id)));
        image->setGeometry(area.left, area.top, area.width, area.height);
        image->setAlignment(Qt::AlignCenter);
        image->setCursor(Qt::PointingHandCursor);
        const auto thumbnail = pictureFiles(imageDir, cars[i].plate).thumbnail;
        // Without a thumbnail the label stays empty but still opens the viewer.
        if (isPictureFile(thumbnail)) {
            const QImage picture(qpath(thumbnail));
            if (!picture.isNull())
                image->setPixmap(QPixmap::fromImage(picture));
        }
        // The dialog watches each label for clicks.
        image->installEventFilter(this);
        boxes_.push_back(box);
        images_.push_back(image);
    }
    // The canvas holds every box; the scroll area scrolls when they do not fit.
    const PixelRect extent = galleryExtent(static_cast<int>(cars.size()));
    canvas_->resize(extent.width, extent.height);
}

bool TfrmPic_List::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A name that yields no car id falls through to the base filter; a handled click is
        // consumed.
        if (auto id = galleryCarId(watched->objectName().toStdString())) {
            openViewer(*id);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPic_List::openViewer(std::int64_t carId) {
    std::optional<std::string> plate;
    // A failed lookup is reported by guarded; an unknown car opens nothing.
    if (!guarded(this, prompter_, ctx_.log, [&] { plate = carPlate(ctx_.db, carId); }))
        return;
    if (!plate)
        return;
    // The viewer lives on the stack and is only shown through runDialog, modally by default.
    TfrmPic_V viewer(qs(*plate), pictureFiles(ctx_.home.imageDir(), *plate).picture, this);
    if (runDialog)
        runDialog(viewer);
}

} // namespace korvane
