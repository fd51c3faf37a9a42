/*
 * Describes every table of the book as column definitions and turns them into SQL for either
 * PostgreSQL or the embedded engine. buildTables assembles the document tables from a shared
 * leading set of columns, the shared trip columns and their own columns, then adds the
 * master-data, look-up and system tables. schemaTables caches that list for every lookup in this
 * file. migrate brings a book from its stored user version to the latest by running the ordered
 * migrations, each in its own transaction. The first migration creates all tables and indexes and
 * seeds the initial rows; the second widens one index.
 */
#include "core/schema/schema.h"

#include <functional>

#include "core/access/menu.h"
#include "core/access/password.h"
#include "core/db/database.h"

namespace korvane {

namespace {

using T = ColumnType;

// Column helpers. date() stores a date as text of width 10, and only Text columns have a width
// that columnWidth reports.
ColumnDef id() { return {"ID", T::Id}; }
ColumnDef text(std::string_view name, int width) { return {name, T::Text, width}; }
ColumnDef date(std::string_view name) { return {name, T::Text, 10}; }
ColumnDef integer(std::string_view name) { return {name, T::Int}; }
ColumnDef money(std::string_view name) { return {name, T::Money}; }
ColumnDef bit(std::string_view name) { return {name, T::Bit}; }

// Columns every document table starts with.
std::vector<ColumnDef> documentColumns(std::vector<ColumnDef> own) {
    // Every document table begins with ID, theDate, theNum, theDel, UName and Remark, in that
    // order, before its own columns.
    std::vector<ColumnDef> cols{id(),          date("theDate"),    text("theNum", 12),
                                text("theDel", 2), text("UName", 12), text("Remark", 50)};
    cols.insert(cols.end(), own.begin(), own.end());
    return cols;
}

// The trip columns that vehicle-use, application and operation documents share.
std::vector<ColumnDef> tripColumns(bool withReadings) {
    // withReadings adds BCount after BTime, and FCount and M_CB after FTime. Without it, as for
    // USQ, the trip columns are the same minus those three.
    std::vector<ColumnDef> cols{text("BName", 20), date("BDate"), integer("BTime")};
    if (withReadings)
        cols.push_back(integer("BCount"));
    cols.insert(cols.end(), {text("MName", 60), text("FName", 20), date("FDate"), integer("FTime")});
    if (withReadings)
        cols.insert(cols.end(), {integer("FCount"), money("M_CB")});
    cols.insert(cols.end(), {integer("BMin"), integer("FMin"), text("BT", 10), text("FT", 10), integer("DMin")});
    return cols;
}

// Joins the parts in the order given, keeping any duplicates.
std::vector<ColumnDef> concat(std::vector<std::vector<ColumnDef>> parts) {
    std::vector<ColumnDef> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Lookup tables named by DName with a remark and pinyin initials.
TableDef dnameLookup(std::string_view name, int width) {
    // thePY takes the same width as DName. thenameLookup tables have no thePY at all.
    return {name, {id(), text("DName", width), text("Remark", 50), text("thePY", width)}};
}

// Lookup tables named by theName with a remark.
TableDef thenameLookup(std::string_view name, int width) {
    return {name, {id(), text("theName", width), text("Remark", 50)}};
}

// The trailing true marks a document table. indexStatements and bookHasContent both rely on that
// flag.
std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    // Documents.
    t.push_back({"UDD",
                 documentColumns(concat({{date("DDDate"), text("CarNum", 10), text("DName", 20),
                                          text("PName", 20), text("PrName", 20), text("DMemo", 50),
                                          money("M_GL"), money("M_TC"), money("M_QT"), text("DQT", 20),
                                          text("DDType", 10)},
                                         tripColumns(true),
                                         {text("CDName", 20)}})),
                 true});
    t.push_back({"USQ",
                 documentColumns(concat({{date("SQDate"), text("SQType", 10), text("CarNum", 10),
                                          text("DName", 20), text("PName", 20), text("PrName", 20),
                                          text("DMemo", 50)},
                                         tripColumns(false),
                                         {text("theSH", 2), text("theSHR", 12), date("SHDate"),
                                          text("theYC", 2), date("YCDate"), text("CDName", 20)}})),
                 true});
    t.push_back({"UFY",
                 documentColumns({date("FYDate"), text("CarNum", 10), text("DName", 20), text("FYName", 20),
                                  money("M_FY"), text("MType", 12), integer("CarLC"), text("FName", 20)}),
                 true});
    t.push_back({"UJY",
                 documentColumns({date("JYDate"), text("CarNum", 10), text("DName", 20), text("JYType", 10),
                                  integer("CarLC"), money("M_JY"), text("MType", 12), money("M_Count"),
                                  money("M_Price"), text("theJYZ", 20), text("theType", 8), text("YNum", 20),
                                  text("FName", 20)}),
                 true});
    t.push_back({"UCZ",
                 documentColumns({date("CZDate"), text("CarNum", 10), text("DName", 20), money("M_CZ"),
                                  text("MType", 12), text("YNum", 20)}),
                 true});
    t.push_back({"UWX",
                 documentColumns({date("WXDate"), text("CarNum", 10), text("DName", 20), integer("CarLC"),
                                  money("MPJ"), money("MGS"), money("MHJ"), text("MType", 12), integer("CPJ"),
                                  text("theXLC", 20), text("FName", 20)}),
                 true});
    // Has no document flag and no documentColumns prefix, so it gets none of the per-document
    // indexes; its only index is on theNum and theBH, further down.
    t.push_back({"UWX_List",
                 {id(), text("theNum", 12), text("theName", 30), text("theUnit", 4), money("thePrice"),
                  integer("theCount"), money("theSum"), text("Remark", 50), integer("theBH"), integer("thePID"),
                  text("thePY", 30)}});
    t.push_back({"UYY",
                 documentColumns(concat({{date("YYDate"), text("YYType", 10), text("CarNum", 10),
                                          text("DName", 20), text("GName", 20), text("HName", 20), money("M_YF"),
                                          text("MType", 12), money("M_RY"), money("M_GL"), money("M_TC"),
                                          money("M_QT"), text("DQT", 20)},
                                         tripColumns(true),
                                         {money("M_XC"), money("M_ETC"), money("M_WB"), money("M_ZS"),
                                          money("M_CY"), text("CDName", 20)}})),
                 true});
    t.push_back({"UYB",
                 documentColumns({date("YBDate"), text("DName", 20), text("PName", 20), money("M_YB"),
                                  text("MType", 12)}),
                 true});
    // Master data.
    t.push_back({"SCar",
                 {id(), text("theNum", 10), text("thePP", 20), text("theXH", 20), text("theYS", 10), date("GDate"),
                  date("BDate"), money("M_JG"), text("theType", 10), money("M_ZJ"), money("M_CB"),
                  text("Remark", 100), date("XDate"), text("YNum", 20), money("YYE"), date("YDate"),
                  date("YYDate"), text("FName", 20), text("DName", 20), text("FDJH", 10), text("CJH", 20)}});
    t.push_back({"SDri",
                 {id(), text("DName", 20), text("theJob", 20), text("thePhone", 50), text("theIDCard", 18),
                  text("theAddress", 50), text("Remark", 50), text("thePY", 20), date("theDQ")}});
    t.push_back({"SPerson",
                 {id(), text("DName", 20), text("PName", 20), text("theJob", 20), text("thePhone", 50),
                  text("theIDCard", 18), text("theAddress", 50), text("Remark", 50), text("thePY", 20)}});
    t.push_back(dnameLookup("SDepartment", 20));
    t.push_back({"SFleet", {id(), text("FName", 20), text("Remark", 50), text("thePY", 20)}});
    t.push_back({"SCNum", {id(), text("theNum", 20), money("theYE"), text("Remark", 50)}});
    t.push_back(dnameLookup("SType", 12));
    t.push_back(dnameLookup("SAdd", 20));
    t.push_back(dnameLookup("SDType", 10));
    t.push_back(dnameLookup("SJT", 50));
    t.push_back(dnameLookup("SFY", 20));
    t.push_back(thenameLookup("SOil", 10));
    t.push_back(thenameLookup("SCType", 10));
    t.push_back(thenameLookup("SXLC", 20));
    t.push_back(thenameLookup("SJYZ", 20));
    t.push_back(thenameLookup("SYType", 10));
    t.push_back(thenameLookup("SGuests", 20));
    t.push_back({"SPJ",
                 {id(), text("theName", 30), text("theUnit", 4), money("thePrice"), text("Remark", 50),
                  text("thePY", 30)}});
    // System tables.
    t.push_back({"SUnit",
                 {id(), text("UName", 40), bit("UTX"), text("SMS1", 12), text("SMS2", 12), bit("theSMS")}});
    // UPass holds a password hash, never the password.
    t.push_back({"SUser",
                 {id(), text("UName", 12), text("UPass", 128), text("Remark", 50), text("thePY", 12),
                  text("theM", 2), text("theD", 2), text("theE", 2)}});
    t.push_back({"SMenu", {id(), text("MNum", 4), text("MName", 40)}});
    t.push_back({"SLevel", {id(), integer("UID"), text("MNum", 4)}});
    t.push_back({"SDJ", {id(), integer("theID"), text("theName", 20)}});
    return t;
}

// The column that holds a document's own date (DDDate, SQDate, ...).
std::string ownDateColumn(const TableDef& t) {
    // Drops the first letter of the table name and appends Date: UDD gives DDDate, USQ gives
    // SQDate, and UWX gives WXDate. Each document table in buildTables has a column named this
    // way.
    std::string_view name = t.name;
    return std::string(name.substr(1)) + "Date";
}

std::vector<std::string> indexStatements() {
    std::vector<std::string> s;
    // Only records a CREATE INDEX statement, with UNIQUE when unique is set. migrateTo1 executes
    // the list in order.
    auto index = [&](std::string_view table, std::string_view name, std::string_view cols, bool unique = false) {
        s.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + std::string(name) + " ON " +
                    std::string(table) + " (" + std::string(cols) + ")");
    };
    // For UDD this gives ux_UDD_theNum (unique), ix_UDD_live, ix_UDD_theDate, ix_UDD_ownDate on
    // DDDate, and ix_UDD_car. UYB has no CarNum column and gets only the first four.
    for (const auto& t : schemaTables()) {
        std::string n(t.name);
        if (t.isDocument) {
            // A number is never issued twice.
            index(n, "ux_" + n + "_theNum", "theNum", true);
            // Leads with theDel and then theNum. migrateTo2 replaces UDD's version of this index
            // with a wider one of the same name.
            index(n, "ix_" + n + "_live", "theDel, theNum");
            index(n, "ix_" + n + "_theDate", "theDate");
            index(n, "ix_" + n + "_ownDate", ownDateColumn(t));
            if (t.column("CarNum"))
                index(n, "ix_" + n + "_car", "CarNum, ID");
        }
    }
    index("UWX_List", "ix_UWX_List_theNum", "theNum, theBH");
    index("SCar", "ix_SCar_theNum", "theNum");
    index("SCar", "ix_SCar_FName", "FName, theNum");
    index("SDri", "ix_SDri_DName", "DName");
    index("SPerson", "ix_SPerson_dept", "DName, PName");
    index("SPerson", "ix_SPerson_PName", "PName");
    index("SFleet", "ix_SFleet_FName", "FName");
    index("SCNum", "ix_SCNum_theNum", "theNum");
    for (auto name : {"SDepartment", "SType", "SAdd", "SDType", "SJT", "SFY"})
        index(name, std::string("ix_") + name + "_DName", "DName");
    for (auto name : {"SOil", "SCType", "SXLC", "SJYZ", "SYType", "SGuests"})
        index(name, std::string("ix_") + name + "_theName", "theName");
    index("SPJ", "ix_SPJ_name", "theName, theUnit");
    index("SUser", "ix_SUser_UName", "UName");
    index("SLevel", "ix_SLevel_user", "UID, MNum");
    index("SMenu", "ix_SMenu_MNum", "MNum");
    return s;
}

// SDJ gets the eight document kinds, with theID 1 to 8 in array order. The administrator gets the
// hash of an empty password, and each entry of the permission catalogue goes both into SMenu and,
// as a right of the administrator, into SLevel.
void insertInitialContent(Database& db) {
    const char* kinds[] = {"车辆用车单",   "车辆费用单", "车辆加油单",     "车辆加油卡储值单",
                           "车辆维修单",   "车辆营运收入单", "车辆申请单", "车辆燃油补助单"};
    for (int i = 0; i < 8; ++i)
        db.execute("INSERT INTO SDJ (theID, theName) VALUES (?, ?)", {i + 1, kinds[i]});
    for (auto name : {"客运", "货运"})
        db.execute("INSERT INTO SYType (theName, Remark) VALUES (?, '')", {name});
    for (auto name : {"自购", "租用"})
        db.execute("INSERT INTO SCType (theName, Remark) VALUES (?, '')", {name});
    db.execute("INSERT INTO SAdd (DName, Remark, thePY) VALUES ('本单位', '', 'BDW')");
    db.execute("INSERT INTO SUnit (UName, UTX, SMS1, SMS2, theSMS) VALUES (?, 1, ?, ?, 0)",
               {kDefaultOrgName, kDefaultSmsAccount, kDefaultSmsPassword});
    // db.insert returns the new row's id, which the SLevel rows below need.
    std::int64_t admin = db.insert("INSERT INTO SUser (UName, UPass, Remark, thePY, theM, theD, theE) "
                                   "VALUES (?, ?, '', 'XTGLY', '是', '是', '是')",
                                   {kAdminUserName, hashPassword("")});
    for (const auto& entry : permissionCatalogue()) {
        db.execute("INSERT INTO SMenu (MNum, MName) VALUES (?, ?)", {entry.mnum, entry.mname});
        db.execute("INSERT INTO SLevel (UID, MNum) VALUES (?, ?)", {static_cast<long long>(admin), entry.mnum});
    }
}

// Tables come first, then indexes, then the seed rows. createTableSql is given the engine so the
// id and integer column types match it.
void migrateTo1(Database& db) {
    for (const auto& t : schemaTables())
        db.executeScript(createTableSql(t, db.kind()));
    for (const auto& s : indexStatements())
        db.executeScript(s);
    insertInitialContent(db);
}

// The index of a document table's live rows in number order also holds the
// columns its list totals add up: the footer of an unfiltered list then
// reads that index alone (for a million trips about 0.2 s instead of 1 s),
// and the list keeps taking its order from the same index, so the planner
// has no second index to choose wrongly. A table whose totals are built
// later gets its columns here in a migration of its own.
void migrateTo2(Database& db) {
    db.executeScript("DROP INDEX IF EXISTS ix_UDD_live");
    db.executeScript("CREATE INDEX ix_UDD_live ON UDD (theDel, theNum, M_GL, M_TC, M_QT, FCount, BCount, M_CB, DMin)");
    // A book whose planner statistics were gathered (after a bulk load) gets
    // them for the new index too: without them the planner takes the index
    // for a very narrow one and reads every trip to find one car's latest.
    if (db.kind() == Database::Kind::SqlCipher && db.scalar("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'"))
        db.executeScript("ANALYZE ix_UDD_live");
}

// Ordered migrations: entry i brings the book from version i to i + 1.
const std::vector<std::function<void(Database&)>>& migrations() {
    // Each entry's position is the version it upgrades from. latestSchemaVersion is the number of
    // entries, so a new step goes at the end.
    static const std::vector<std::function<void(Database&)>> steps{migrateTo1, migrateTo2};
    return steps;
}

} // namespace

// A linear search that returns the first column with that name, or nullptr.
const ColumnDef* TableDef::column(std::string_view n) const {
    for (const auto& c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

const std::vector<TableDef>& schemaTables() {
    // Built once on first use as a function-local static and returned by reference, so the
    // pointers that findTable and column hand out stay valid.
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef* findTable(std::string_view name) {
    for (const auto& t : schemaTables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// Returns 0 for an unknown table or column and for any non-Text column: ("SCar", "theNum") gives
// 10, while ("SCar", "M_JG") gives 0.
int columnWidth(std::string_view table, std::string_view column) {
    const TableDef* t = findTable(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    return c && c->type == ColumnType::Text ? c->width : 0;
}

bool isDocumentTable(std::string_view table) {
    const TableDef* t = findTable(table);
    return t && t->isDocument;
}

// Widths are not written into the SQL: every text column is plain TEXT, and the widths are only
// kept in the definitions.
std::string createTableSql(const TableDef& table, Database::Kind engine) {
    const bool server = engine == Database::Kind::PostgreSql;
    std::string sql = "CREATE TABLE " + std::string(table.name) + " (";
    bool first = true;
    for (const auto& c : table.columns) {
        if (!first)
            sql += ", ";
        first = false;
        sql += std::string(c.name) + " ";
        switch (c.type) {
        // An id is never reused; the server's may be given on a copy.
        case ColumnType::Id:
            sql += server ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
            break;
        case ColumnType::Text:
            sql += "TEXT";
            break;
        // Ten-thousandths of an amount pass 2^31 at 214 748.36: 64 bits on both.
        case ColumnType::Int:
        case ColumnType::Money:
        case ColumnType::Bit:
            sql += server ? "BIGINT" : "INTEGER";
            break;
        }
    }
    sql += ")";
    return sql;
}

// With the two steps in migrations(), this is 2.
int latestSchemaVersion() { return static_cast<int>(migrations().size()); }

// userVersion counts the steps already run. A book at 0 runs migrateTo1 and then migrateTo2, a
// book at 1 runs only migrateTo2, a book at 2 runs nothing, and a book above 2 is refused.
void migrate(Database& db) {
    const auto& steps = migrations();
    int version = db.userVersion();
    if (version > latestSchemaVersion())
        throw DbError("数据库版本 " + std::to_string(version) + " 比本程序新，请升级程序");
    for (int v = version; v < latestSchemaVersion(); ++v) {
        // Each step commits together with its new version, so the stored version matches the steps
        // that were applied.
        Transaction tx(db);
        // Two programs starting at once on a server book: the second waits
        // for the first one's step and then finds it done.
        if (db.kind() == Database::Kind::PostgreSql) {
            // pg_advisory_xact_lock is held until this transaction ends. After the wait the
            // version is read again, because another program may have applied this step in the
            // meantime, and then the step is skipped.
            db.scalar("SELECT pg_advisory_xact_lock(7306)");
            if (db.userVersion() > v)
                continue;
        }
        steps[static_cast<std::size_t>(v)](db);
        db.setUserVersion(v + 1);
        tx.commit();
    }
}

} // namespace korvane
