/*
 * PageFlow fills a PageLayout's pages from top to bottom. cursor_ holds the y at which the next
 * block goes on the last page, and started_ says whether any page exists yet, so the first place()
 * always opens a page.
 */
#include "core/printing/pagelayout.h"

namespace korvane {

std::vector<std::string> LayoutBlock::texts() const {
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (const auto& c : cells)
        out.push_back(c.text);
    return out;
}

std::size_t PageLayout::blockCount() const {
    std::size_t n = 0;
    for (const auto& p : pages)
        n += p.blocks.size();
    return n;
}

double PageFlow::roomLeft() const {
    if (!started_)
        return layout_.contentBottom() - layout_.marginTop;
    return layout_.contentBottom() - cursor_;
}

void PageFlow::breakPage() {
    // A page that is still empty is reused rather than followed by a blank one. So a block taller
    // than a whole page still lands on that fresh page.
    if (started_ && layout_.pages.back().blocks.empty())
        return;
    layout_.pages.emplace_back();
    cursor_ = layout_.marginTop;
    started_ = true;
}

void PageFlow::place(LayoutBlock block) {
    // The 1e-9 slack lets a block that exactly fills the room stay on the page despite
    // floating-point sums.
    if (!started_ || block.height > roomLeft() + 1e-9)
        breakPage();
    block.x = layout_.marginLeft;
    block.y = cursor_;
    cursor_ += block.height;
    layout_.pages.back().blocks.push_back(std::move(block));
}

} // namespace korvane
