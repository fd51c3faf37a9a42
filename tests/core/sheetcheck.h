// Looking inside an exported .xlsx: a cell's borders.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace korvane::testing {

// Collects the first capture group of each match of pattern in text, in order; every pattern
// passed here has to contain a group.
inline std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Whether the cell has thin borders on all four sides.
inline bool thinBorders(const std::string& sheet, const std::string& styles, const std::string& ref) {
    std::smatch m;
    // Takes the cell's style index s; a cell without one fails the check at once.
    const std::string s = std::regex_search(sheet, m, std::regex("<c r=\"" + ref + "\"[^>]* s=\"(\\d+)\""))
                              ? m[1].str()
                              : std::string();
    if (s.empty())
        return false;
    std::smatch xfs;
    std::regex_search(styles, xfs, std::regex("<cellXfs[^>]*>(.*?)</cellXfs>"));
    // The style index picks the xf at that zero-based position inside cellXfs, and its borderId
    // picks the <border> element at that position among the styles.
    const auto xf = matches(xfs[1].str(), "<xf ([^>]*)")[std::stoul(s)];
    const auto borderId = matches(xf, "borderId=\"(\\d+)\"");
    const auto border = matches(styles, "<border>(.*?)</border>")[std::stoul(borderId.at(0))];
    for (const char* side : {"left", "right", "top", "bottom"})
        if (border.find(std::string("<") + side + " style=\"thin\"") == std::string::npos)
            return false;
    return true;
}

} // namespace korvane::testing
