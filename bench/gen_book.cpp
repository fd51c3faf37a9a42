// gen_book: fills a home folder with a benchmark book.
//
//   gen_book --home DIR [--scale full|tiny] [--seed N] [--end yyyy-MM-dd]
//
// The documents end on --end (default: today); the same seed and end day
// give the same book. An existing book is never touched.
#include <cstdint>
#include <exception>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "book_generator.h"

namespace {

// Writes the synopsis to the error stream and returns 2, which main hands back unchanged for every
// bad, unknown or missing argument.
int usage() {
    std::cerr << "usage: gen_book --home DIR [--scale full|tiny] [--seed N] [--end yyyy-MM-dd]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvane;
    std::optional<std::filesystem::path> home;
    bench::BookScale scale = bench::BookScale::Full;
    std::uint64_t seed = 20240601;
    Date end = today();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the following argument as the option's value and moves i past it. When the option
        // is the last argument it gives nullopt, so its branch fails and the else branch ends in
        // usage.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        std::optional<std::string_view> v;
        // v is set only after the name has matched, so an option that does not match never takes
        // the next argument.
        if (arg == "--home" && (v = value())) {
            home = std::filesystem::path(*v);
        } else if (arg == "--scale" && (v = value())) {
            if (*v == "full")
                scale = bench::BookScale::Full;
            else if (*v == "tiny")
                scale = bench::BookScale::Tiny;
            else
                return usage();
        } else if (arg == "--seed" && (v = value())) {
            try {
                // stoull throws for text that is not a number or is too large for 64 bits. Both
                // end in usage.
                seed = std::stoull(std::string(*v));
            } catch (const std::exception&) {
                return usage();
            }
        } else if (arg == "--end" && (v = value())) {
            auto d = parseDate(*v);
            if (!d)
                return usage();
            end = *d;
        } else {
            return usage();
        }
    }
    // --home is the only option that is required. The scale, seed and end day have defaults.
    if (!home)
        return usage();

    // Any std::exception from sizing, generating or printing is reported with the program's name
    // and gives exit status 1.
    try {
        const auto size = bench::bookSize(scale);
        std::cout << "generating a " << (scale == bench::BookScale::Full ? "full" : "tiny") << " book ("
                  << size.cars << " cars, " << size.vehicleUses << " vehicle-use documents) into "
                  << home->string() << ", seed " << seed << std::endl;
        bench::GeneratedBook book = bench::generateBook(*home, scale, seed, end, &std::cout);
        std::cout << "book: " << book.file.string() << "\n";
        std::cout << "documents from " << formatDate(book.firstDay) << " to " << formatDate(book.lastDay) << "\n";
        std::cout << "rows written:\n";
        // Kept as a 64-bit sum so that a full book's row counts cannot overflow the total.
        std::int64_t total = 0;
        for (const auto& c : book.inserted) {
            // std::left and std::right stay set on the stream, so each line sets both. The table
            // name is padded to 12 columns and the count is right-aligned in 10.
            std::cout << "  " << std::left << std::setw(12) << c.table << std::right << std::setw(10) << c.rows
                      << "\n";
            total += c.rows;
        }
        std::cout << "  " << std::left << std::setw(12) << "total" << std::right << std::setw(10) << total << "\n";
        // Fixed notation with one decimal stays in force for every number printed after it. For
        // example, 12.34 s prints as "12.3".
        std::cout << std::fixed << std::setprecision(1);
        std::cout << "load (layout, rows, commit): " << book.loadSeconds << " s\n";
        std::cout << "analyze:                     " << book.analyzeSeconds << " s\n";
        std::cout << "elapsed:                     " << book.loadSeconds + book.analyzeSeconds << " s\n";
        // Bytes divided by 1048576 give MiB. For example, 5242880 bytes prints as "5.0 MiB".
        std::cout << "file size: " << book.fileBytes << " bytes ("
                  << static_cast<double>(book.fileBytes) / (1024.0 * 1024.0) << " MiB)\n";
    } catch (const std::exception& e) {
        std::cerr << "gen_book: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
