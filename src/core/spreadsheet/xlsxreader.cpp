// Reading one worksheet of an .xlsx file: the zip container through libzip,
// the XML parts through expat, streamed (a part is never held whole).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <expat.h>
#include <zip.h>

#include "core/spreadsheet/readerdetail.h"
#include "core/spreadsheet/utf8.h"

namespace korvane::spreadsheet_detail {

namespace {

// Expat, created with this separator, reports a namespaced name as the namespace URI, this byte
// and the local name, so localName and attribute can split on it.
constexpr char kNamespaceSeparator = '\x01';

// Everything after the last separator, or the whole name when it carries no namespace.
std::string_view localName(const XML_Char* name) {
    std::string_view n(name);
    std::size_t cut = n.rfind(kNamespaceSeparator);
    return cut == std::string_view::npos ? n : n.substr(cut + 1);
}

// The value of the attribute with this local name; with `namespaced` only
// an attribute in some namespace (r:id), else only one without (r).
const char* attribute(const XML_Char** attributes, std::string_view name, bool namespaced = false) {
    // Expat passes attributes as name/value pairs ending in a null name, hence the step of two.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        bool inNamespace = std::strchr(attributes[i], kNamespaceSeparator) != nullptr;
        if (inNamespace == namespaced && localName(attributes[i]) == name)
            return attributes[i + 1];
    }
    return nullptr;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The whole text must be a decimal integer. from_chars takes no leading space or '+', text such as
// "12a" fails the end check, and a value beyond long long fails through ec.
std::optional<long long> parseInteger(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Only spaces are trimmed. from_chars then accepts no other surrounding text, so "1.5 " parses but
// "1.5x" does not.
std::optional<double> parseDouble(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The part a relationship points at: relative to the folder of the source
// part, or from the root when it starts with '/'; "." and ".." resolved.
std::string resolvePart(std::string_view sourcePart, std::string_view target) {
    std::string joined;
    // A leading '/' names a part from the package root, so "/xl/styles.xml" becomes
    // "xl/styles.xml".
    if (!target.empty() && target.front() == '/') {
        joined = target.substr(1);
    } else {
        std::size_t slash = sourcePart.rfind('/');
        joined = std::string(slash == std::string_view::npos ? "" : sourcePart.substr(0, slash + 1));
        joined += target;
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The <= bound also visits the text after the last '/'. Example: source
    // "xl/worksheets/sheet1.xml" and target "../sharedStrings.xml" join to
    // "xl/worksheets/../sharedStrings.xml"; ".." pops "worksheets", giving "xl/sharedStrings.xml".
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string segment = joined.substr(start, end - start);
        // A ".." above the root is dropped, and empty segments from doubled slashes are skipped,
        // as are "." segments.
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string part;
    for (const std::string& segment : segments)
        part += (part.empty() ? "" : "/") + segment;
    return part;
}

// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels"
std::string relationshipsPart(std::string_view part) {
    // A part without a folder gets "_rels/<name>.rels" at the root.
    std::size_t slash = part.rfind('/');
    std::string folder(slash == std::string_view::npos ? "" : part.substr(0, slash + 1));
    std::string name(slash == std::string_view::npos ? part : part.substr(slash + 1));
    return folder + "_rels/" + name + ".rels";
}

// "B12" → column 1, row 11.
bool parseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    std::uint64_t col = 0;
    // Letters are read as base 26 with A = 1. "AA" gives 1 × 26 + 1 = 27, stored as column 26.
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        char c = static_cast<char>(ref[i] & ~0x20); // upper case
        col = col * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        // This is checked after every letter, so a long run of letters is refused before col can
        // overflow.
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    // Text with no letters, or letters with no row digits after them, is no reference.
    if (i == 0 || i == ref.size())
        return false;
    auto number = parseInteger(ref.substr(i));
    if (!number || *number < 1 || *number > kMaxRows)
        return false;
    column = static_cast<std::uint32_t>(col - 1);
    row = static_cast<std::uint32_t>(*number - 1);
    return true;
}

// The open container; read-only, never written back.
class ZipArchive {
public:
    // A failure to open becomes readFailure, carrying libzip's text for the error code.
    explicit ZipArchive(const std::filesystem::path& path) : path_(path) {
        int code = 0;
        archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (archive_ == nullptr) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string detail = zip_error_strerror(&error);
            zip_error_fini(&error);
            readFailure(path, "文件已损坏或不是有效的 .xlsx 工作簿（" + detail + "）");
        }
    }
    // zip_discard closes the archive without writing anything back.
    ~ZipArchive() { zip_discard(archive_); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // An exact name match is tried first, so an exact entry wins over a differently cased one. A
    // case-insensitive match is accepted only as a fallback.
    std::optional<zip_uint64_t> locate(const std::string& name) const {
        zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
        if (index < 0)
            index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }

    zip_t* get() const { return archive_; }

    // Counts bytes inflated from the container; refuses them beyond
    // kMaxXmlBytes for all parts of this read together.
    void inflated(std::uint64_t bytes) {
        // The counter lives on the archive, so every part parsed through it draws on one budget:
        // workbook, relationships, styles, shared strings and sheet.
        inflated_ += bytes;
        if (inflated_ > kMaxXmlBytes)
            tooLarge(path_, "解压后超过 " + std::to_string(kMaxXmlBytes >> 20) + " MB");
    }
    std::uint64_t inflatedSoFar() const { return inflated_; }

private:
    std::filesystem::path path_;
    zip_t* archive_ = nullptr;
    std::uint64_t inflated_ = 0;
};

// A SAX handler over one XML part. Exceptions thrown by the callbacks stop
// the parser and come out of parsePart().
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view /*name*/, const XML_Char** /*attributes*/) {}
    virtual void end(std::string_view /*name*/) {}
    virtual void text(std::string_view /*text*/) {}
};

// The Expat callbacks and parsePart share this through the parser's user data. error holds an
// exception a handler threw; doctype marks a refused document type.
struct ParseState {
    XML_Parser parser;
    XmlHandler* handler;
    std::exception_ptr error;
    bool doctype = false;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    // Exceptions must not cross Expat's C frames. Each callback therefore stores the exception and
    // stops the parser, and parsePart rethrows it once the parser is freed.
    try {
        state->handler->start(localName(name), attributes);
    } catch (...) {
        state->error = std::current_exception();
        XML_StopParser(state->parser, XML_FALSE);
    }
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* state = static_cast<ParseState*>(data);
    try {
        state->handler->end(localName(name));
    } catch (...) {
        state->error = std::current_exception();
        XML_StopParser(state->parser, XML_FALSE);
    }
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    try {
        state->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        state->error = std::current_exception();
        XML_StopParser(state->parser, XML_FALSE);
    }
}

// Parts of a workbook have no document type; one with a DTD is refused
// (no entity expansion at all).
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* state = static_cast<ParseState*>(data);
    state->doctype = true;
    // Stopping at the start of the declaration means no entity of its internal subset is ever
    // defined or expanded.
    XML_StopParser(state->parser, XML_FALSE);
}

// Streams the part through the handler. A missing part returns false.
bool parsePart(ZipArchive& zip, const std::string& part, XmlHandler& handler) {
    std::optional<zip_uint64_t> index = zip.locate(part);
    if (!index)
        return false;
    // A size the entry declares beyond the limit is refused at once; the
    // bytes really inflated are counted below, whatever it declares.
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The declared size is compared with what is left of the shared budget, so earlier parts count
    // too. Calling inflated with that size pushes the total over the limit, and inflated throws.
    if (zip_stat_index(zip.get(), *index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
        stat.size > kMaxXmlBytes - zip.inflatedSoFar())
        zip.inflated(stat.size);
    zip_file_t* file = zip_fopen_index(zip.get(), *index, 0);
    if (file == nullptr)
        readFailure(zip.path(), "文件已损坏，无法读取 " + part + "（" + zip_strerror(zip.get()) + "）");

    // With this separator, element and attribute names arrive as URI, separator and local name.
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (parser == nullptr) {
        zip_fclose(file);
        throw std::bad_alloc();
    }
    ParseState state{parser, &handler, nullptr, false};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);

    std::string failure;
    // Parts are read in 64 KiB chunks, so got never exceeds 65536 and fits the int that XML_Parse
    // takes.
    char buffer[1 << 16];
    bool done = false;
    std::uint64_t fed = 0;
    while (!done) {
        zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            failure = std::string("文件已损坏，无法读取 ") + part + "（" + zip_file_strerror(file) + "）";
            break;
        }
        // The limit's exception is caught rather than left to propagate, so the parser and the
        // file are released first. It is rethrown after the loop, like a handler's.
        try {
            zip.inflated(static_cast<std::uint64_t>(got));
        } catch (...) {
            state.error = std::current_exception();
            break;
        }
        fed += static_cast<std::uint64_t>(got);
        // zip_fread returns 0 at the end of the entry. That last empty call tells Expat the
        // document is complete, so unclosed elements are reported.
        done = got == 0;
        if (XML_Parse(parser, buffer, static_cast<int>(got), done ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            // A stop caused by a handler exception or a document type already has its own error.
            // Only a plain syntax error gets the line-numbered message.
            if (!state.error && !state.doctype)
                failure = "文件已损坏，" + part + " 第 " + std::to_string(XML_GetCurrentLineNumber(parser)) +
                          " 行不是正确的 XML（" + XML_ErrorString(XML_GetErrorCode(parser)) + "）";
            break;
        }
        // Text reaches the handler as it comes; what the parser still holds
        // is the unfinished tag, which has to fit in memory whole.
        XML_Index parsed = XML_GetCurrentByteIndex(parser);
        if (parsed >= 0 && fed - static_cast<std::uint64_t>(parsed) > kMaxXmlTagBytes) {
            failure = "文件已损坏，" + part + " 中有超过 " + std::to_string(kMaxXmlTagBytes >> 20) +
                      " MB 的 XML 标记";
            break;
        }
    }
    // Both are released before any error leaves. Errors come out in this order: a handler or limit
    // exception, then a document type, then a read, syntax or tag-size failure.
    XML_ParserFree(parser);
    zip_fclose(file);
    if (state.error)
        std::rethrow_exception(state.error);
    if (state.doctype)
        readFailure(zip.path(), part + " 含有文档类型声明，不是有效的工作簿");
    if (!failure.empty())
        readFailure(zip.path(), failure);
    // true means the part existed and was parsed through. Callers that can do without a part
    // ignore false.
    return true;
}

// One relationship inside the package; id and type are empty when their attribute is missing.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// Refuses a list of the workbook that grows past kMaxWorkbookEntries.
void checkEntries(const std::filesystem::path& path, std::size_t count, const char* what) {
    // This is called with the size before the new entry is added, so a list holds at most
    // kMaxWorkbookEntries entries and the next one is refused.
    if (count >= kMaxWorkbookEntries)
        tooLarge(path, std::string(what) + "超过 " + std::to_string(kMaxWorkbookEntries) + " 个");
}

class RelationshipsHandler : public XmlHandler {
public:
    explicit RelationshipsHandler(const std::filesystem::path& path) : path_(path) {}
    std::vector<Relationship> relationships;
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name != "Relationship")
            return;
        // The count is checked before the filter below, so external and target-less entries count
        // toward the limit too.
        checkEntries(path_, relationships.size(), "关系");
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        const char* mode = attribute(attributes, "TargetMode");
        // Relationships with TargetMode External point outside the package and are left out, as
        // are those without a Target.
        if (target != nullptr && (mode == nullptr || std::string_view(mode) != "External"))
            relationships.push_back({id ? id : "", type ? type : "", target});
    }

private:
    // Refers to the caller's path, which must outlive the handler.
    const std::filesystem::path& path_;
};

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

class WorkbookHandler : public XmlHandler {
public:
    explicit WorkbookHandler(const std::filesystem::path& path) : path_(path) {}
    // Sheets are kept in workbook order; readXlsx takes the first when no name is asked for.
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "sheet") {
            checkEntries(path_, sheets.size(), "工作表");
            const char* sheetName = attribute(attributes, "name");
            // The relationship id is the namespaced id attribute (r:id); a plain id attribute is
            // not taken.
            const char* id = attribute(attributes, "id", true);
            sheets.push_back({sheetName ? sheetName : "", id ? id : ""});
        } else if (name == "workbookPr") {
            const char* value = attribute(attributes, "date1904");
            // A later workbookPr overrides an earlier one; any value other than "1" or "true"
            // gives false.
            date1904 =
                value != nullptr && (std::string_view(value) == "1" || std::string_view(value) == "true");
        }
    }

private:
    std::filesystem::path path_;
};

class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(const std::filesystem::path& path) : path_(path) {}
    // Custom number formats by numFmtId; a repeated id keeps the last formatCode.
    std::map<long long, std::string> formats;
    std::vector<long long> cellFormatIds; // numFmtId of each cellXfs entry
    void start(std::string_view name, const XML_Char** attributes) override {
        if (name == "numFmt") {
            const char* id = attribute(attributes, "numFmtId");
            const char* code = attribute(attributes, "formatCode");
            if (id != nullptr && code != nullptr) {
                checkEntries(path_, formats.size(), "数字格式");
                // An id that is not an integer is skipped, but only after it has been counted.
                if (auto number = parseInteger(id))
                    formats[*number] = code;
            }
        } else if (name == "cellXfs") {
            // Only xf entries inside cellXfs are the styles that a cell's s attribute indexes by
            // position; xf entries elsewhere, such as cellStyleXfs, are ignored.
            inCellXfs_ = true;
        } else if (name == "xf" && inCellXfs_) {
            checkEntries(path_, cellFormatIds.size(), "单元格样式");
            const char* id = attribute(attributes, "numFmtId");
            // A missing or unparsable numFmtId counts as format 0.
            cellFormatIds.push_back(id != nullptr ? parseInteger(id).value_or(0) : 0);
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs")
            inCellXfs_ = false;
    }

    // The date kind of each cell style.
    std::vector<DateKind> kinds() const {
        std::vector<DateKind> result;
        result.reserve(cellFormatIds.size());
        for (long long id : cellFormatIds) {
            // A custom format with the same id takes precedence over the built-in kind of that id.
            auto custom = formats.find(id);
            result.push_back(custom != formats.end() ? formatCodeKind(custom->second)
                                                     : builtInFormatKind(static_cast<int>(id)));
        }
        return result;
    }

private:
    const std::filesystem::path& path_;
    bool inCellXfs_ = false;
};

// Refuses one cell's text growing past kMaxCellTextBytes.
void checkCellText(const std::filesystem::path& path, std::size_t held, std::size_t more) {
    // Example: 1000 bytes held plus a 500-byte chunk is checked as 1500 against the limit, before
    // the chunk is appended.
    if (held + more > kMaxCellTextBytes)
        tooLarge(path, "单元格的文字超过 " + std::to_string(kMaxCellTextBytes) + " 字节");
}

// Text of <si> items: the <t> elements, runs included, phonetic runs (<rPh>)
// left out. The table counts against kMaxTextBytes with the sheet's cells.
class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(const std::filesystem::path& path) : path_(path) {}
    std::vector<std::string> strings;
    std::uint64_t bytesHeld = 0;

    void start(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            // Each item is charged for its string object even when it holds no text, so many empty
            // items still reach the limit.
            hold(2 * sizeof(std::string)); // its string and the room the table grows into
            strings.emplace_back();
            inItem_ = true;
        } else if (name == "rPh") {
            // A counter rather than a flag, so text is taken again only once every open rPh has
            // closed.
            ++phonetic_;
        } else if (name == "t") {
            inText_ = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "si")
            inItem_ = false;
        else if (name == "rPh")
            --phonetic_;
        else if (name == "t")
            inText_ = false;
    }
    void text(std::string_view text) override {
        // Expat may deliver one text node in several chunks; each is appended to the current item.
        // Text outside si or t, or inside a phonetic run, is skipped.
        if (inItem_ && inText_ && phonetic_ == 0) {
            checkCellText(path_, strings.back().size(), text.size());
            hold(text.size());
            strings.back().append(text);
        }
    }

private:
    // bytesHeld is read by readXlsx after parsing and handed on to the sheet's builder.
    void hold(std::uint64_t bytes) {
        bytesHeld += bytes;
        if (bytesHeld > kMaxTextBytes)
            tooLarge(path_, "共享文字超过 " + std::to_string(kMaxTextBytes >> 20) + " MB");
    }

    const std::filesystem::path& path_;
    bool inItem_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

// Turns each c element inside sheetData into text and passes non-empty results to the builder. It
// holds references to the builder, shared strings, style kinds and path, which must outlive the
// parse.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(SheetBuilder& builder, const std::vector<std::string>& strings,
                 const std::vector<DateKind>& styleKinds, bool date1904, const std::filesystem::path& path)
        : builder_(builder), strings_(strings), styleKinds_(styleKinds), date1904_(date1904), path_(path) {}

    void start(std::string_view name, const XML_Char** attributes) override {
        // Elements outside sheetData are ignored, as is everything outside a c element except
        // rows.
        if (name == "sheetData") {
            inData_ = true;
        } else if (!inData_) {
            return;
        } else if (name == "row") {
            const char* r = attribute(attributes, "r");
            if (r != nullptr) {
                auto number = parseInteger(r);
                if (!number || *number < 1 || *number > kMaxRows)
                    damaged("行号 " + std::string(r) + " 不正确");
                // An explicit row number replaces the running one, even when it goes backwards.
                row_ = static_cast<std::uint32_t>(*number - 1);
            } else {
                // A row without a number follows the one before it.
                if (nextRow_ >= kMaxRows)
                    tooLarge(path_, "超过 " + std::to_string(kMaxRows) + " 行");
                // Example: a row with r="5", then one without r, give row indexes 4 and 5.
                row_ = nextRow_;
            }
            nextRow_ = row_ + 1;
            // Each row restarts the column count used for cells without an r attribute.
            nextColumn_ = 0;
        } else if (name == "c") {
            const char* r = attribute(attributes, "r");
            if (r != nullptr) {
                // An explicit reference is used as it stands, even when its row differs from the
                // enclosing row.
                if (!parseCellReference(r, cellRow_, cellColumn_))
                    damaged("单元格位置 " + std::string(r) + " 不正确");
            } else {
                if (nextColumn_ >= kMaxColumns)
                    damaged("列数超过 16384");
                cellRow_ = row_;
                cellColumn_ = nextColumn_;
            }
            // Example: a cell "C2", then one without r, give columns 2 and 3.
            nextColumn_ = cellColumn_ + 1;
            const char* t = attribute(attributes, "t");
            // A cell without t is treated as a number.
            type_ = t != nullptr ? t : "n";
            const char* s = attribute(attributes, "s");
            // A missing s means style 0. An unparsable one becomes -1, which cellText treats as no
            // date style.
            style_ = s != nullptr ? parseInteger(s).value_or(-1) : 0;
            // The value and inline text are cleared for each cell, so nothing carries over from
            // the previous cell.
            value_.clear();
            inline_.clear();
            inCell_ = true;
        } else if (!inCell_) {
            return;
        } else if (name == "v") {
            inValue_ = true;
        } else if (name == "is") {
            inInline_ = true;
        } else if (name == "t" && inInline_) {
            inInlineText_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        }
    }

    void end(std::string_view name) override {
        if (name == "sheetData") {
            inData_ = false;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            // Cells whose text comes out empty are not passed to the builder.
            std::string text = cellText();
            if (!text.empty())
                builder_.set(cellRow_, cellColumn_, std::move(text));
        } else if (name == "v") {
            inValue_ = false;
        } else if (name == "is") {
            inInline_ = false;
        } else if (name == "t") {
            // Any closing t clears the inline flag; a t outside is never set it.
            inInlineText_ = false;
        } else if (name == "rPh") {
            --phonetic_;
        }
    }

    void text(std::string_view text) override {
        if (inValue_) {
            // Each chunk is checked against the per-cell limit before it is appended.
            checkCellText(path_, value_.size(), text.size());
            value_.append(text);
        } else if (inInlineText_ && phonetic_ == 0) {
            checkCellText(path_, inline_.size(), text.size());
            inline_.append(text);
        }
    }

private:
    [[noreturn]] void damaged(const std::string& what) { readFailure(path_, "文件已损坏：" + what); }

    // Chooses the text by the cell's t attribute. s indexes the shared strings; inlineStr, str and
    // e give their own text; b maps to TRUE or FALSE; d is an ISO date; anything else is treated
    // as a number.
    std::string cellText() {
        if (type_ == "s") {
            auto index = parseInteger(value_);
            // An index that is not an integer or lies outside the table makes the file damaged,
            // not the cell empty.
            if (!index || *index < 0 || static_cast<std::size_t>(*index) >= strings_.size())
                damaged("共享字符串编号 " + value_ + " 不存在");
            return strings_[static_cast<std::size_t>(*index)];
        }
        if (type_ == "inlineStr")
            return inline_;
        if (type_ == "str" || type_ == "e")
            return value_;
        if (type_ == "b")
            return value_ == "1" || value_ == "true" ? "TRUE" : value_.empty() ? "" : "FALSE";
        if (type_ == "d")
            return isoDateText(value_);
        // A number: as a date or time by its style, else as the shortest text
        // of the same double.
        DateKind kind = style_ >= 0 && static_cast<std::size_t>(style_) < styleKinds_.size()
                            ? styleKinds_[static_cast<std::size_t>(style_)]
                            : DateKind::None;
        std::optional<double> number = parseDouble(value_);
        // A number value that does not parse is shown as it stands.
        if (!number)
            return value_;
        if (kind != DateKind::None) {
            std::string text = serialToText(*number, date1904_, kind);
            // An empty result from serialToText falls back to the plain number.
            if (!text.empty())
                return text;
        }
        return shortestNumber(*number);
    }

    // "2024-03-15T00:00:00Z" → "2024-03-15"; with a time of day "2024-03-15 08:30:00".
    static std::string isoDateText(const std::string& value) {
        // Anything not shaped like yyyy-mm-dd at the start is returned unchanged.
        if (value.size() < 10 || value[4] != '-')
            return value;
        std::string date = value.substr(0, 10);
        // Example: "2024-03-15T08:30:00.5Z" takes the eight characters from index 11, "08:30:00";
        // the fraction and zone after them are dropped.
        if (value.size() >= 19 && value[10] == 'T')
            return dropMidnight(date + " " + value.substr(11, 8));
        return date;
    }

    SheetBuilder& builder_;
    const std::vector<std::string>& strings_;
    const std::vector<DateKind>& styleKinds_;
    bool date1904_;
    const std::filesystem::path& path_;

    bool inData_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool inInlineText_ = false;
    int phonetic_ = 0;
    // row_ is the current row. nextRow_ and nextColumn_ number the rows and cells that carry no r
    // attribute.
    std::uint32_t row_ = 0;
    std::uint32_t nextRow_ = 0;
    std::uint32_t nextColumn_ = 0;
    std::uint32_t cellRow_ = 0;
    std::uint32_t cellColumn_ = 0;
    // These describe the open cell and are reset at each c start.
    std::string type_;
    long long style_ = 0;
    std::string value_;
    std::string inline_;
};

// The workbook part, its sheets and where they and the shared parts lie.
struct WorkbookIndex {
    explicit WorkbookIndex(const std::filesystem::path& path) : workbook(path) {}
    std::string workbookPart;
    WorkbookHandler workbook;
    std::map<std::string, std::string> targets; // relationship id → part
    std::string sharedStringsPart;
    std::string stylesPart;
};

// Finds the workbook through the root relationships, falling back to xl/workbook.xml when they are
// missing or name no office document. The workbook part must exist, but its relationships need
// not. Shared strings and styles default to files beside the workbook.
WorkbookIndex readIndex(ZipArchive& zip) {
    WorkbookIndex index(zip.path());
    RelationshipsHandler root(zip.path());
    index.workbookPart = "xl/workbook.xml";
    if (parsePart(zip, "_rels/.rels", root)) {
        for (const Relationship& r : root.relationships) {
            // Types are matched by their last segment, so any namespace URI in front of it is
            // accepted.
            if (endsWith(r.type, "/officeDocument")) {
                index.workbookPart = resolvePart("", r.target);
                break;
            }
        }
    }
    if (!parsePart(zip, index.workbookPart, index.workbook))
        readFailure(zip.path(), "不是 Excel 工作簿（缺少 " + index.workbookPart + "）");

    RelationshipsHandler rels(zip.path());
    // A missing workbook relationships part leaves targets empty, and readXlsx then reports the
    // sheet's content as not found.
    parsePart(zip, relationshipsPart(index.workbookPart), rels);
    for (const Relationship& r : rels.relationships) {
        std::string part = resolvePart(index.workbookPart, r.target);
        // A repeated id keeps the last target.
        index.targets[r.id] = part;
        if (endsWith(r.type, "/sharedStrings"))
            index.sharedStringsPart = part;
        else if (endsWith(r.type, "/styles"))
            index.stylesPart = part;
    }
    // Resolving "." against the workbook part yields its folder: "xl" for "xl/workbook.xml", or ""
    // at the root.
    std::string folder = resolvePart(index.workbookPart, ".");
    std::string prefix = folder.empty() ? "" : folder + "/";
    if (index.sharedStringsPart.empty())
        index.sharedStringsPart = prefix + "sharedStrings.xml";
    if (index.stylesPart.empty())
        index.stylesPart = prefix + "styles.xml";
    return index;
}

} // namespace

// Only the index is read; no sheet, style or shared-string part is parsed.
std::vector<std::string> xlsxSheetNames(const std::filesystem::path& path) {
    ZipArchive zip(path);
    WorkbookIndex index = readIndex(zip);
    std::vector<std::string> names;
    for (const SheetEntry& sheet : index.workbook.sheets)
        names.push_back(sheet.name);
    return names;
}

SheetData readXlsx(const std::filesystem::path& path, std::string_view sheetName) {
    ZipArchive zip(path);
    WorkbookIndex index = readIndex(zip);
    if (index.workbook.sheets.empty())
        readFailure(path, "工作簿中没有工作表");

    // With no name asked for, the first sheet in workbook order is read.
    const SheetEntry* sheet = &index.workbook.sheets.front();
    if (!sheetName.empty()) {
        auto found =
            std::find_if(index.workbook.sheets.begin(), index.workbook.sheets.end(),
                         [&](const SheetEntry& s) { return equalsIgnoringAsciiCase(s.name, sheetName); });
        if (found == index.workbook.sheets.end())
            readFailure(path, "没有名为" + quotedText(sheetName) + "的工作表");
        sheet = &*found;
    }
    auto target = index.targets.find(sheet->relationshipId);
    if (target == index.targets.end())
        readFailure(path, "文件已损坏：找不到工作表" + quotedText(sheet->name) + "的内容");

    // Styles and shared strings are optional, so parsePart's false is ignored. Both must be read
    // before the sheet, because its cells refer to them.
    StylesHandler styles(path);
    parsePart(zip, index.stylesPart, styles);
    std::vector<DateKind> styleKinds = styles.kinds();
    SharedStringsHandler strings(path);
    parsePart(zip, index.sharedStringsPart, strings);

    // The shared strings' byte count goes to the builder along with the path.
    SheetBuilder builder(path, strings.bytesHeld);
    SheetHandler handler(builder, strings.strings, styleKinds, index.workbook.date1904, path);
    if (!parsePart(zip, target->second, handler))
        readFailure(path,
                    "文件已损坏：缺少工作表" + quotedText(sheet->name) + "的内容（" + target->second + "）");
    return builder.take();
}

} // namespace korvane::spreadsheet_detail
