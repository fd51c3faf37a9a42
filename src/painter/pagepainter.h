// Paints a page layout with QPainter: the same code for the print preview,
// the printer and PDF files. Needs Qt GUI only, so the admin tool can use it
// headless.
#pragma once

#include <QString>
#include <stdexcept>

#include "core/printing/pagelayout.h"

class QPainter;
class QPagedPaintDevice;

namespace korvane {

// The font every form is printed in; it has the Chinese characters.
inline const QString kPrintFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// A PDF file that cannot be written.
class PdfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paints one page. The painter's origin is the paper's top-left corner and
// dotsPerMm its resolution.
void paintLayoutPage(QPainter& painter, const PageLayout& layout, const LayoutPage& page, double dotsPerMm);

// Paints every page of the layout on a device that is already set up for
// paper (a printer or a PDF writer), one device page per layout page. Pages
// outside the device's page ranges are left out. A layout without pages
// gives one empty page.
void paintLayout(QPainter& painter, QPagedPaintDevice& device, const PageLayout& layout);

// Writes the layout as a PDF file with the print font embedded. Throws
// PdfWriteError when the file cannot be written.
void writePdf(const PageLayout& layout, const QString& file);

} // namespace korvane
