/*
 * Paints a PageLayout with QPainter, turning millimetre coordinates into device dots. writePdf
 * sets up an A4 portrait writer at 600 dpi with no margins and hands it to paintLayout.
 * paintLayout keeps the pages inside the device's page ranges, opens a new device page between
 * kept pages and passes each one to paintLayoutPage. Each block then paints its cells (shade,
 * rules, fitted text) and its lines. Every length is a millimetre value times dotsPerMm, with the
 * block origin added to the cell and line offsets.
 */
#include "painter/pagepainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

namespace korvane {

namespace {

// Space kept clear left and right of a cell's text, in millimetres.
constexpr double kCellPaddingMm = 1.2;
constexpr double kCellRuleMm = 0.2;
// Font sizes step down by 0.5 pt; a size is the smallest when one more step would fall below this.
constexpr double kSmallestPoints = 6;
const QColor kInk(0x20, 0x20, 0x20);
const QColor kShade(0xee, 0xee, 0xee);
const QColor kCutLine(0x90, 0x90, 0x90);

Qt::Alignment alignmentOf(HAlign a) {
    switch (a) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QFont printFont(double points, bool bold) {
    QFont f(kPrintFontFamily);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Draws the text on one line when it fits, else wrapped, else smaller until
// it fits or reaches the smallest size; what still does not fit is clipped.
void drawFittedText(QPainter& p, const LayoutCell& cell, const QRectF& box, double dotsPerMm) {
    if (cell.text.empty())
        return;
    const QString text = QString::fromStdString(cell.text);
    const QRectF inner = box.adjusted(kCellPaddingMm * dotsPerMm, 0, -kCellPaddingMm * dotsPerMm, 0);
    const Qt::Alignment align = alignmentOf(cell.align) | Qt::AlignVCenter;
    // Starting at 9 pt the sizes tried are 9, 8.5 … 6.0; at 6.0 the next step would be 5.5 < 6, so
    // 6.0 is the smallest. The smallest size always draws and returns, which ends the loop.
    for (double points = cell.font.points;; points -= 0.5) {
        const bool smallest = points - 0.5 < kSmallestPoints;
        QFont font = printFont(points, cell.font.bold);
        QFontMetricsF fm(font, p.device());
        p.setFont(font);
        if (fm.horizontalAdvance(text) <= inner.width()) {
            p.drawText(inner, int(align | Qt::TextSingleLine), text);
            return;
        }
        // Before the smallest size, whole words wrap; at the smallest size breaks may fall
        // anywhere, so a long unbroken string still spreads over several lines.
        const int wrap = int(align) | (smallest ? Qt::TextWrapAnywhere : Qt::TextWordWrap);
        QRectF needed = fm.boundingRect(inner, wrap, text);
        // The width test allows half a dot over the inner width.
        if (smallest || (needed.height() <= inner.height() && needed.width() <= inner.width() + 0.5)) {
            p.save();
            // The clip is the whole cell box, not the padded inner rectangle, so overflowing text
            // is cut at the cell's edge.
            p.setClipRect(box);
            p.drawText(inner, wrap, text);
            p.restore();
            return;
        }
    }
}

void drawRules(QPainter& p, const LayoutCell& cell, const QRectF& r) {
    if (cell.rules & RuleTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (cell.rules & RuleBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (cell.rules & RuleLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (cell.rules & RuleRight)
        p.drawLine(r.topRight(), r.bottomRight());
}

void paintBlock(QPainter& p, const LayoutBlock& block, double k) {
    const QPointF origin(block.x * k, block.y * k);
    // 0.2 mm in dots; at 600 dpi dotsPerMm is about 23.62, so a rule is about 4.7 dots wide.
    QPen rule(kInk, kCellRuleMm * k, Qt::SolidLine, Qt::SquareCap);
    for (const auto& cell : block.cells) {
        QRectF r(origin.x() + cell.rect.x * k, origin.y() + cell.rect.y * k, cell.rect.w * k,
                 cell.rect.h * k);
        if (cell.shaded)
            p.fillRect(r, kShade);
        if (cell.rules) {
            p.setPen(rule);
            drawRules(p, cell, r);
        }
        // The pen is set back to plain ink because the rule pen may still be set, and text takes
        // the pen's colour.
        p.setPen(kInk);
        drawFittedText(p, cell, r, k);
    }
    for (const auto& line : block.lines) {
        QPen pen(line.dashed ? kCutLine : kInk, line.widthMm * k, Qt::SolidLine, Qt::SquareCap);
        if (line.dashed) {
            // Dashes of 2 mm with gaps of 1.5 mm, in units of the pen's width.
            pen.setCapStyle(Qt::FlatCap);
            // Qt measures dash patterns in pen widths: for a 0.3 mm line the pattern is about 6.67
            // and 5 widths, which gives 2 mm and 1.5 mm.
            pen.setDashPattern({2.0 / line.widthMm, 1.5 / line.widthMm});
        }
        p.setPen(pen);
        p.drawLine(QPointF(origin.x() + line.x1 * k, origin.y() + line.y1 * k),
                   QPointF(origin.x() + line.x2 * k, origin.y() + line.y2 * k));
    }
}

} // namespace

void paintLayoutPage(QPainter& painter, const PageLayout&, const LayoutPage& page, double dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& block : page.blocks)
        paintBlock(painter, block, dotsPerMm);
    painter.restore();
}

void paintLayout(QPainter& painter, QPagedPaintDevice& device, const PageLayout& layout) {
    // Logical dots per inch over 25.4 mm per inch: 600 dpi gives about 23.62 dots per mm.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        // QPageRanges counts pages from 1; empty ranges mean every page is painted.
        if (!ranges.isEmpty() && !ranges.contains(static_cast<int>(i) + 1))
            continue;
        // The device already has its first page open, so newPage is only called before the second
        // painted page.
        if (!first)
            device.newPage();
        first = false;
        paintLayoutPage(painter, layout, layout.pages[i], dotsPerMm);
    }
}

void writePdf(const PageLayout& layout, const QString& file) {
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(600);
    writer.setTitle(QString::fromStdString(layout.title));
    writer.setCreator(QStringLiteral("Korvane"));
    QPainter painter;
    // begin fails when the writer cannot open the file.
    if (!painter.begin(&writer))
        throw PdfWriteError("无法写入文件：" + file.toStdString());
    paintLayout(painter, writer, layout);
    // end can also fail while the file is being finished, so it is checked as well.
    if (!painter.end())
        throw PdfWriteError("无法写入文件：" + file.toStdString());
}

} // namespace korvane
