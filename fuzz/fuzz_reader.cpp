// One libFuzzer target per file kind (KORVANE_FUZZ_EXTENSION: ".xlsx",
// ".xls", ".csv"): the input is written to a file of that kind and read
// through the public reader, as an import would read it. Every input must
// give a sheet or a SpreadsheetError: any other exception, a crash, a hang,
// a leak or an undefined operation is a finding.
//
// An .xls file is read by FreeXL in a child process (reader.cpp); here the
// parent's side is checked: the child's result is decoded, its crash or
// silence becomes an error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/spreadsheet/reader.h"

namespace {

const std::filesystem::path& inputFile() {
    static const std::filesystem::path file = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path dir = tmp && *tmp ? tmp : "/tmp";
        return dir / ("korvane-fuzz-" + std::to_string(::getpid()) + KORVANE_FUZZ_EXTENSION);
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        korvane::SheetData sheet = korvane::readSheet(inputFile()); // the first sheet
        // The promise of the reader: every row as wide as the headings.
        for (const auto& row : sheet.rows)
            if (row.size() != sheet.headings.size())
                std::abort();
        if (sheet.headingRow == 0)
            std::abort();
    } catch (const korvane::SpreadsheetError&) {
    }
    return 0;
}
