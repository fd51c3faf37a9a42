// The user guide (docs/guide) is plain HTML read from the disk: every link
// and picture must name a file that is there (and an anchor that the page
// has), nothing may come from the network, and every chapter is reached
// from the contents. Pictures that are still to come are named in
// docs/guide/pending-pictures.txt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using korvane::testing::readFile;

// The references of the pending list: one a line, as the pages write them;
// blank lines and lines starting with '#' are ignored.
std::set<std::string> pendingPictures(const fs::path& file) {
    std::set<std::string> pending;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are stripped so a list saved with CRLF line endings
        // still matches; leading spaces are kept. A list file that cannot be opened gives an empty
        // set.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            pending.insert(line);
    }
    return pending;
}

// A plain text search: only an id written as id="name" with double quotes is found, wherever it
// stands in the page.
bool hasAnchor(const std::string& html, const std::string& id) {
    return html.find("id=\"" + id + "\"") != std::string::npos;
}

// What is wrong with the pages of the folder, one line per fault.
std::vector<std::string> guideFaults(const fs::path& dir, const std::set<std::string>& pending) {
    std::vector<std::string> faults;
    // Group 2 captures each href or src value written in double quotes; single-quoted or unquoted
    // attributes are not checked.
    const std::regex reference(R"re((href|src)="([^"]*)")re");
    std::set<std::string> pages;
    // Only .html files directly in the folder are pages; files in subfolders are checked only as
    // link targets.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".html")
            pages.insert(e.path().filename().string());
    std::set<std::string> fromContents;
    for (const std::string& page : pages) {
        const std::string html = readFile(dir / page);
        if (html.find("<meta charset=\"utf-8\">") == std::string::npos)
            faults.push_back(page + ": no <meta charset=\"utf-8\">");
        for (std::sregex_iterator it(html.begin(), html.end(), reference), end; it != end; ++it) {
            const std::string target = (*it)[2];
            // Anything with a scheme, a scheme-relative "//" start or mailto counts as leaving the
            // disk; rfind(prefix, 0) == 0 is a prefix test.
            if (target.find("://") != std::string::npos || target.rfind("//", 0) == 0 ||
                target.rfind("mailto:", 0) == 0) {
                faults.push_back(page + ": leaves the disk: " + target);
                continue;
            }
            // The target splits at the first '#'. "one.html#start" gives file "one.html" and
            // anchor "start". "#begin" gives an empty file and anchor "begin", which resolves to
            // the page itself.
            const auto hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
            if (file.empty() && anchor.empty()) {
                faults.push_back(page + ": empty reference");
                continue;
            }
            const fs::path resolved = file.empty() ? dir / page : dir / file;
            if (!fs::is_regular_file(resolved)) {
                // The pending list excuses a missing target by its file part alone, written
                // relative to the guide folder exactly as the page writes it.
                if (!pending.count(file))
                    faults.push_back(page + ": missing " + target);
                continue;
            }
            // Only links from index.html to files that exist mark a page as reached; links between
            // other chapters do not count.
            if (page == "index.html" && !file.empty())
                fromContents.insert(fs::path(file).filename().string());
            if (!anchor.empty() && !hasAnchor(readFile(resolved), anchor))
                faults.push_back(page + ": no anchor " + target);
        }
    }
    for (const std::string& page : pages)
        if (page != "index.html" && !fromContents.count(page))
            faults.push_back(page + ": not in the contents of index.html");
    return faults;
}

TEST(GuideLinks, EveryLinkAndPictureOfTheGuideResolves) {
    const fs::path guide = fs::path(KORVANE_SOURCE_DIR) / "docs" / "guide";
    // Stopping here matters: directory_iterator throws on a missing folder, so a wrong source path
    // would otherwise end in an exception rather than this plain failure.
    ASSERT_TRUE(fs::is_regular_file(guide / "index.html"));
    EXPECT_EQ(guideFaults(guide, pendingPictures(guide / "pending-pictures.txt")), std::vector<std::string>{});
}

TEST(GuideLinks, TheCheckFindsWhatIsBroken) {
    korvane::testing::TempDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir.path() / name, std::ios::binary) << text;
    };
    fs::create_directories(dir.path() / "pics");
    write("pics/here.png", "png");
    write("index.html", "<meta charset=\"utf-8\"><a href=\"one.html#start\">1</a>"
                        "<img src=\"pics/here.png\"><img src=\"pics/later.png\"><img src=\"pics/gone.png\">"
                        "<link rel=\"stylesheet\" href=\"https://fonts.example/x.css\">");
    write("one.html", "<meta charset=\"utf-8\"><h2 id=\"begin\">x</h2><a href=\"#begin\">up</a>");
    write("two.html", "<a href=\"index.html\">contents</a>");
    // Expected faults: one.html has only the anchor "begin", so index.html's link to "start"
    // fails, and pics/gone.png is missing. The https stylesheet leaves the disk. two.html lacks
    // the charset line and is not linked from index.html. pics/later.png is excused as pending,
    // while pics/here.png and one.html's own "#begin" resolve.
    EXPECT_THAT(guideFaults(dir.path(), {"pics/later.png"}),
                ::testing::UnorderedElementsAre("index.html: no anchor one.html#start",
                                                "index.html: missing pics/gone.png",
                                                "index.html: leaves the disk: https://fonts.example/x.css",
                                                "two.html: no <meta charset=\"utf-8\">",
                                                "two.html: not in the contents of index.html"));
}

} // namespace
