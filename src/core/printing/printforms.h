// The printed forms of the eight document kinds and the print methods that
// select live documents and lay them out.
//
// Every document but a repair is one block 95 mm high, three to an A4 page:
// the organisation's name and the kind's title, a header line, a ruled grid
// of label and value cells (up to four pairs a row) and a footer with the
// document's maker, the moment of printing and two signatures. A repair
// prints its head once, one line per part, and its foot after the last line,
// flowing over as many pages as its lines need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/db/database.h"
#include "core/db/filter.h"
#include "core/printing/pagelayout.h"

namespace korvane {

// The document kinds; the value is the kind's SDJ.theID.
enum class DocumentKind { DD = 1, FY = 2, JY = 3, CZ = 4, WX = 5, YY = 6, SQ = 7, YB = 8 };

// "DD", "FY", ... and back; nothing for an unknown code.
std::string_view documentKindCode(DocumentKind kind);
std::optional<DocumentKind> documentKindFromCode(std::string_view code);

// The local date and time as "yyyy-MM-dd hh:mm", the moment a form is printed.
std::string printMoment();

// Live documents (theDel = '否') of the kind that match the filter, highest
// number first, laid out on pages. The filter's conditions refer to the
// columns of the kind's table; they come from a list window, or are one
// number: Filter().equals("theNum", number). No matching document gives a
// layout without pages.
PageLayout printDocuments(Database& db, DocumentKind kind, const Filter& where,
                          const std::string& printedAt = printMoment());

// How many forms a list may print at once. Every page of a preview is laid
// out before it shows, so a list of a million documents must never reach
// it: above kPrintAskAbove documents the user is asked, above
// kPrintMaxDocuments the print is refused with a request to narrow the list.
inline constexpr std::int64_t kPrintAskAbove = 1000;
inline constexpr std::int64_t kPrintMaxDocuments = 20000;

struct PrintSizeCheck {
    std::string refusal;  // not empty: do not print
    std::string question; // not empty: print only when the user agrees
};
PrintSizeCheck checkPrintSize(std::int64_t documents);

PageLayout PrintDD(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintFY(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintJY(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintCZ(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintYY(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintSQ(Database& db, const Filter& where, const std::string& printedAt = printMoment());
PageLayout PrintYB(Database& db, const Filter& where, const std::string& printedAt = printMoment());
// The live repair document with this number and its lines.
PageLayout PrintWX(Database& db, const std::string& theNum, const std::string& printedAt = printMoment());

} // namespace korvane
