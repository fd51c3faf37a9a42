// The printed form of documents as a page layout: pages hold blocks, blocks
// hold ruled cells of text and free lines, all measured in millimetres. Core
// builds it; the ui paints it the same way on screen, on paper and into PDF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {

enum class HAlign { Left, Center, Right };

struct FontSpec {
    double points = 10;
    bool bold = false;
};

// Sides of a cell that carry a rule.
enum RuleSide : unsigned {
    RuleNone = 0,
    RuleLeft = 1,
    RuleTop = 2,
    RuleRight = 4,
    RuleBottom = 8,
    RuleAll = RuleLeft | RuleTop | RuleRight | RuleBottom,
};

// A rectangle in millimetres, relative to the block that holds it.
struct RectMm {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// A piece of text in a rectangle. A text that is too long for its cell is
// wrapped, and made smaller if it still does not fit, by the painter.
struct LayoutCell {
    RectMm rect;
    std::string text;
    FontSpec font;
    HAlign align = HAlign::Left;
    unsigned rules = RuleNone;
    bool shaded = false; // label cells carry a light background
};

struct LayoutLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double widthMm = 0.2;
    bool dashed = false;
};

// What a block is: one whole document, or a section of a repair document.
enum class BlockRole { Document, RepairHead, RepairLine, RepairFoot };

// A part of a page that is never split. x and y are its top-left corner on
// the page, in millimetres from the paper's edges.
struct LayoutBlock {
    BlockRole role = BlockRole::Document;
    std::string number; // theNum of the document the block belongs to
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::vector<LayoutCell> cells;
    std::vector<LayoutLine> lines;

    // The texts of the cells in layout order.
    std::vector<std::string> texts() const;
};

struct LayoutPage {
    std::vector<LayoutBlock> blocks;
};

struct PageLayout {
    // A4 portrait.
    double pageWidth = 210;
    double pageHeight = 297;
    double marginLeft = 10;
    double marginRight = 10;
    double marginTop = 5;
    double marginBottom = 5;
    std::string title; // organisation and kind title, for the window and the PDF
    std::vector<LayoutPage> pages;

    double contentWidth() const { return pageWidth - marginLeft - marginRight; }
    double contentBottom() const { return pageHeight - marginBottom; }
    std::size_t blockCount() const;
};

// Places blocks one below the other from the top margin, starting a new page
// when a block does not fit below the last one.
class PageFlow {
public:
    explicit PageFlow(PageLayout& layout) : layout_(layout) {}

    // Room left on the current page (a whole page when none is started).
    double roomLeft() const;
    // Starts a new page unless the current one is still empty.
    void breakPage();
    // Puts the block at the cursor, on a new page when it does not fit.
    void place(LayoutBlock block);

private:
    PageLayout& layout_;
    double cursor_ = 0;
    bool started_ = false;
};

} // namespace korvane
