/*
 * Puts a month of fictional office data into an empty book by driving the same register and
 * document save services a clerk would use. fillSampleBook checks, inside one transaction, that no
 * document table and none of SCar, SDri or SPerson holds rows. It then runs a Filler whose fill()
 * adds the organisation settings, a second user, the look-up lists, people and drivers, and the
 * cars. After that, for days 1 to 28, it saves each day's documents from the constant tables
 * below. The Filler shares one administrator Session, re-dated for each document, and a running
 * odometer per car that trips advance and cost documents read. Any refusal from a save becomes a
 * logic_error that ends the whole fill.
 */
#include "core/samplebook/samplebook.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/access/session.h"
#include "core/access/users.h"
#include "core/costs/expenses.h"
#include "core/costs/refuels.h"
#include "core/costs/topups.h"
#include "core/data/lookups.h"
#include "core/masterdata/cars.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/lookuptables.h"
#include "core/masterdata/organisation.h"
#include "core/masterdata/persons.h"
#include "core/repairs/wxentry.h"
#include "core/repairs/ybentry.h"
#include "core/schema/schema.h"
#include "core/vehicleuse/ddentry.h"
#include "core/vehicleuse/sqentry.h"
#include "core/vehicleuse/yyentry.h"

namespace korvane {
namespace {

// The office: 青禾市 is a town of its own making, and so are every name,
// plate, phone number and card below.
constexpr const char* kOffice = "青禾市公共服务中心车辆管理科";

// A refusal of one of the book's own rules while the sample is written
// means the sample is wrong; it stops the whole fill (nothing is kept).
template <class T> const T& stored(const T& outcome, const std::string& what) {
    // refused() is the only check made. An accepted outcome is passed back so the caller can read
    // the saved row, as application() does with its id and number.
    if (outcome.refused())
        throw std::logic_error("示例数据不合规则（" + what + "）：" + outcome.message);
    return outcome;
}

// Rows are added through the look-up editor registered for windowClass, so each one passes that
// editor's own checks. An unknown class throws before anything is added, and the first refused row
// throws with the class name as its label.
void addLookups(Database& db, LookupLists& lists, const char* windowClass,
                const std::vector<LookupValues>& rows) {
    const LookupEditorDef* def = findLookupEditor(windowClass);
    if (!def)
        throw std::logic_error(std::string("no look-up editor ") + windowClass);
    LookupTable table(db, lists, *def);
    for (const auto& values : rows)
        stored(table.add(values), windowClass);
}

// Builds one single-column row per name: named("DName", {"A", "B"}) gives two rows, each mapping
// DName to one of the names.
std::vector<LookupValues> named(const char* column, std::initializer_list<const char*> names) {
    std::vector<LookupValues> rows;
    for (const char* n : names)
        rows.push_back({{column, n}});
    return rows;
}

// One car of the sample fleet. Its index in kCars is the car number used by the trip, application,
// expense, refuel and repair tables, and odometer_ keeps one reading per index.
struct SampleCar {
    const char* plate;
    const char* brand;
    const char* model;
    const char* colour;
    const char* type; // 自购 / 租用
    const char* fleet;
    const char* driver;
    const char* card;  // empty: pays cash
    const char* price; // 购车总款
    const char* rent;  // 月租金
    const char* costPerKm;
    const char* engine;
    const char* frame;
    long long odometer; // at the start of the month
};

// Owned cars give a price and leave the rent empty. The one rented car gives price "0", a rent and
// an empty card, and that empty card is what makes refuel() pay cash for it.
const SampleCar kCars[] = {
    {"京A·D6215", "大众", "帕萨特", "黑", "自购", "第一车队", "周建国", "91000001", "235000", "", "0.85",
     "EA1D6215", "LQH0000000000D6215", 48210},
    {"京A·F3087", "丰田", "凯美瑞", "白", "自购", "第一车队", "吴海涛", "91000002", "219800", "", "0.80",
     "TY2F3087", "LQH0000000000F3087", 63544},
    {"京A·K5520", "别克", "GL8", "银", "自购", "第一车队", "郑志强", "91000003", "312000", "", "1.10",
     "BK3K5520", "LQH0000000000K5520", 27905},
    {"京A·M1936", "比亚迪", "汉", "蓝", "租用", "第二车队", "孙立平", "", "0", "6800", "0.60", "BY4M1936",
     "LQH0000000000M1936", 15320},
    {"京A·R7402", "江铃", "特顺", "白", "自购", "第二车队", "马永军", "91000004", "168000", "", "1.30",
     "JL5R7402", "LQH0000000000R7402", 90118},
};
// Index into kCars: every operation document takes this car's fleet, plate, driver and odometer,
// whatever its sample row says.
constexpr int kOperationCar = 4; // the van that does the paid runs

// A trip entered directly, without an application. car indexes kCars, and km is how far that car's
// shared odometer advances.
struct SampleTrip {
    int day;
    int car;
    const char* kind;
    const char* department;
    const char* user;
    const char* matter;
    const char* from;
    const char* destination;
    const char* back;
    int fromHour, backHour;
    int km;
};

// Days run from 2 to 27 and so stay within 28, the last day for which documentsOf() is called.
const SampleTrip kTrips[] = {
    {2, 0, "公出", "办公室", "王丽华", "送文件至市财政局", "本单位", "市财政局", "本单位", 9, 11, 18},
    {4, 1, "公出", "财务科", "刘建明", "送文件至市财政局", "本单位", "市财政局", "本单位", 14, 16, 22},
    {5, 2, "接待", "业务科", "陈志远", "接送来访客人", "本单位", "高铁青禾站", "东湖宾馆", 8, 10, 46},
    {9, 3, "通勤", "办公室", "赵雪梅", "下乡调研", "本单位", "石桥镇", "本单位", 8, 17, 96},
    {11, 0, "公出", "业务科", "许文博", "参加市政府工作会议", "本单位", "市政府", "本单位", 8, 12, 15},
    {12, 1, "公出", "财务科", "何晓燕", "送文件至市财政局", "本单位", "市财政局", "本单位", 10, 11, 21},
    {16, 2, "接待", "业务科", "梁晓峰", "接送来访客人", "东湖宾馆", "市会展中心", "东湖宾馆", 9, 18, 34},
    {17, 3, "通勤", "办公室", "黄志伟", "下乡调研", "本单位", "石桥镇", "本单位", 8, 16, 101},
    {19, 0, "公出", "办公室", "王丽华", "参加市政府工作会议", "本单位", "市政府", "本单位", 14, 17, 16},
    {22, 1, "公出", "财务科", "林静", "送文件至市财政局", "本单位", "市财政局", "本单位", 9, 10, 20},
    {24, 2, "公出", "业务科", "邓佳慧", "参加市政府工作会议", "本单位", "市会展中心", "本单位", 13, 17, 28},
    {27, 3, "通勤", "办公室", "赵雪梅", "下乡调研", "本单位", "石桥镇", "本单位", 8, 15, 94},
};

// Applications: approved ones (some of them used for a trip at once) and
// some still waiting for the approval.
struct SampleApplication {
    int day;
    int car;
    const char* kind;
    const char* department;
    const char* applicant;
    const char* matter;
    const char* from;
    const char* destination;
    const char* back;
    int fromHour, backHour;
    bool approved;
    int tripKm; // > 0: the approved application becomes a trip of that length
};

// The first two rows are approved and become trips of their own length. The next two are approved
// but never used for a trip, and the last two stay unapproved.
const SampleApplication kApplications[] = {
    {3, 0, "公出", "办公室", "王丽华", "参加市政府工作会议", "本单位", "市政府", "本单位", 9, 11, true, 17},
    {8, 2, "接待", "业务科", "陈志远", "到机场接专家组", "本单位", "青禾机场", "东湖宾馆", 7, 11, true, 62},
    {15, 1, "公出", "财务科", "刘建明", "送文件至市财政局", "本单位", "市财政局", "本单位", 9, 10, true, 0},
    {21, 0, "公出", "业务科", "许文博", "下乡调研", "本单位", "石桥镇", "本单位", 8, 17, true, 0},
    {26, 2, "接待", "业务科", "梁晓峰", "接送来访客人", "本单位", "高铁青禾站", "东湖宾馆", 15, 17, false, 0},
    {27, 1, "公出", "财务科", "何晓燕", "送文件至市财政局", "本单位", "市财政局", "本单位", 10, 11, false, 0},
};

// An expense records the car's reading as it stands on its day, after that day's applications,
// trips and operations have moved it.
struct SampleExpense {
    int day;
    int car;
    const char* name;
    const char* amount;
    const char* payMethod;
    const char* remark;
};

const SampleExpense kExpenses[] = {
    {3, 0, "停车费", "20", "现金", "市政府停车场"},   {8, 2, "过路费", "45", "公务卡", "机场高速"},
    {9, 4, "过路费", "120", "公务卡", ""},            {12, 1, "洗车费", "30", "现金", ""},
    {15, 3, "年检费", "300", "银行转账", ""},         {20, 0, "保险费", "4860", "银行转账", "商业险续保"},
    {23, 4, "停车费", "15", "现金", ""},              {27, 1, "过路费", "35", "公务卡", ""},
};

struct SampleRefuel {
    int day;
    int car;
    const char* grade;
    const char* price;
    const char* quantity;
    const char* station;
};

// A car with a card fills up on it, the rented one pays cash.
const SampleRefuel kRefuels[] = {
    {5, 0, "92#汽油", "7.85", "40", "中心加油站"},   {7, 3, "95#汽油", "8.35", "45", "东环路加油站"},
    {11, 2, "92#汽油", "7.85", "55", "中心加油站"},  {13, 4, "0#柴油", "7.40", "60", "北郊加油站"},
    {17, 1, "92#汽油", "7.90", "48", "东环路加油站"}, {21, 0, "92#汽油", "7.90", "42", "中心加油站"},
    {25, 3, "95#汽油", "8.40", "40.5", "东环路加油站"}, {28, 4, "0#柴油", "7.45", "58", "北郊加油站"},
};

struct SampleTopUp {
    int day;
    const char* card;
    const char* amount;
};

// All four cards are loaded on day 1, before the first card refuel on day 5, because references()
// creates every card with a zero balance. For example, car 0's first fill-up draws on the 3000
// loaded onto its card.
const SampleTopUp kTopUps[] = {
    {1, "91000001", "3000"}, {1, "91000002", "3000"}, {1, "91000003", "2000"},
    {1, "91000004", "3000"}, {16, "91000003", "1000"},
};

// A repair line. When price is empty, repair() takes the part id and price from the catalogue row
// with the same name and unit, and it throws if no such row exists.
struct SamplePart {
    const char* name;
    const char* unit;
    const char* count;
    const char* price; // for a part typed by hand, not in the catalogue
};

struct SampleRepair {
    int day;
    int car;
    const char* shop;
    const char* labour;
    const char* payMethod;
    const char* remark;
    std::vector<SamplePart> parts;
};

// A function-local static rather than a constant array, because each repair holds a vector of
// parts. It is built on the first call and shared afterwards.
const std::vector<SampleRepair>& repairs() {
    static const std::vector<SampleRepair> all = {
        {10, 1, "青禾市顺达汽修厂", "120", "公务卡", "常规保养",
         {{"机油", "桶", "1", ""}, {"机油滤清器", "个", "1", ""}, {"空气滤清器", "个", "1", ""}}},
        {18, 2, "东湖汽车服务站", "200", "银行转账", "更换前刹车片",
         {{"刹车片", "套", "1", ""}, {"刹车油", "瓶", "2", "35"}}},
        {24, 4, "青禾市顺达汽修厂", "80", "现金", "",
         {{"雨刮片", "副", "1", ""}, {"火花塞", "个", "4", ""}}},
    };
    return all;
}

// Has no car field: every operation runs with kOperationCar, and from also serves as the place of
// return.
struct SampleOperation {
    int day;
    const char* type;
    const char* customer;
    const char* goods;
    const char* fare;
    const char* fuel;
    const char* tolls;
    const char* meals;
    const char* from;
    const char* destination;
    int fromHour, backHour;
    int km;
};

const SampleOperation kOperations[] = {
    {6, "客运", "青禾市会展有限公司", "参展人员", "1200", "180", "60", "50", "本单位", "市会展中心", 7, 18, 86},
    {14, "货运", "东湖宾馆", "会议物资", "800", "120", "30", "0", "本单位", "东湖宾馆", 9, 12, 42},
    {19, "客运", "青禾市第一中学", "研学师生", "1500", "260", "90", "80", "青禾市第一中学", "石桥镇", 7, 17, 138},
    {26, "货运", "青禾市会展有限公司", "展台器材", "950", "150", "40", "0", "市会展中心", "高铁青禾站", 13, 16, 55},
};

struct SampleSubsidy {
    const char* department;
    const char* person;
    const char* amount;
};

// These rows have no day: documentsOf() saves all of them on day 28.
const SampleSubsidy kSubsidies[] = {
    {"业务科", "陈志远", "300"},
    {"业务科", "许文博", "300"},
    {"业务科", "梁晓峰", "300"},
    {"办公室", "王丽华", "200"},
};

// Look-up and system tables are skipped because migrateTo1 already seeds some of them (the SAdd
// entry, SUnit, the administrator, menus and rights), so a new book would otherwise count as
// filled. A single row in any document table or in SCar, SDri or SPerson is enough to return true.
bool bookHasContent(Database& db) {
    for (const auto& t : schemaTables()) {
        if (!t.isDocument && t.name != "SCar" && t.name != "SDri" && t.name != "SPerson")
            continue;
        if (db.scalar("SELECT count(*) FROM " + std::string(t.name))->toInt() > 0)
            return true;
    }
    return false;
}

// Holds the state that one fill shares across its steps. A Filler is made and used once per call
// to fillSampleBook.
class Filler {
public:
    // month_ is the first day of the month before runDay, so every document lands in the last
    // whole month. The session acts as the SUser row named kAdminUserName, with modify, delete and
    // export rights on. odometer_ copies each car's starting reading in kCars order.
    Filler(Database& db, const Date& runDay, std::string_view clerkPassword)
        : db_(db), lists_(db), clerkPassword_(clerkPassword) {
        month_ = addMonths(Date{runDay.year, runDay.month, 1}, -1);
        runDay_ = runDay;
        session_.userId = db.scalar("SELECT ID FROM SUser WHERE UName = ?", {kAdminUserName})->toInt();
        session_.currentUser = kAdminUserName;
        session_.rightModify = session_.rightDelete = session_.rightExport = true;
        for (const auto& c : kCars)
            odometer_.push_back(c.odometer);
    }

    // The order matters. cars() names fleets, drivers and cards that references() and people() add
    // before it. Days run in ascending order, so readings and card balances build up in date
    // order, and stopping at 28 keeps every on(day) valid in any month.
    void fill() {
        organisation();
        clerk();
        references();
        people();
        cars();
        for (int day = 1; day <= 28; ++day)
            documentsOf(day);
    }

private:
    // A date in the sample month. It is valid for every day up to 28.
    Date on(int day) const { return Date{month_.year, month_.month, day}; }
    // A date that many days after runDay, formatted for a register field. Negative values give
    // past dates, as for the cars' GDate.
    std::string due(int days) const { return formatDate(addDays(runDay_, days)); }
    // Returns the one shared session with its login date moved to day, so each save sees its
    // document's own day. Every caller gets the same object, re-dated on each call.
    Session& at(int day) {
        session_.loginDate = on(day);
        return session_;
    }
    // The car's current reading as text. Trips move it forward, so a cost document saved later on
    // the same day sees the value after that day's trips.
    std::string reading(int car) const { return std::to_string(odometer_[car]); }

    // Loads the stored settings first, so that only the name and remindAtStart change before the
    // save.
    void organisation() {
        Organisation o = loadOrganisation(db_);
        o.name = kOffice;
        o.remindAtStart = true;
        stored(saveOrganisationSettings(db_, o), "单位设置");
    }

    // The dispatcher enters applications, trips and costs and reads the
    // reminders; she neither deletes nor manages users.
    void clerk() {
        // addUser writes the new user's id into id. loadPermissions and savePermissions below need
        // that id.
        std::int64_t id = 0;
        stored(addUser(db_, kSampleClerk, "调度员", clerkPassword_, &id), kSampleClerk);
        Permissions p = loadPermissions(db_, id);
        // Grants every item whose mnum starts with one of the listed prefixes (rfind at position 0
        // is a prefix test), plus item 0001. Items that are already granted stay granted; nothing
        // is revoked here.
        for (auto& item : p.items)
            for (const char* top : {"01", "02", "03", "05", "06", "09"})
                if (item.mnum.rfind(top, 0) == 0 || item.mnum == "0001")
                    item.granted = true;
        p.modify = true;
        p.remove = false;
        p.exportRight = true;
        savePermissions(db_, id, p);
    }

    // Each call feeds the editor of one window class. Column names differ between tables (DName,
    // theName, FName), which is why named() takes the column.
    void references() {
        addLookups(db_, lists_, "TfrmSType", named("DName", {"现金", "公务卡", "银行转账"}));
        addLookups(db_, lists_, "TfrmSAdd",
                   named("DName", {"市政府", "市财政局", "高铁青禾站", "青禾机场", "东湖宾馆", "市会展中心",
                                   "石桥镇", "青禾市第一中学"}));
        addLookups(db_, lists_, "TfrmSDType", named("DName", {"公出", "接待", "通勤"}));
        addLookups(db_, lists_, "TfrmSJT",
                   named("DName", {"参加市政府工作会议", "送文件至市财政局", "接送来访客人", "到机场接专家组",
                                   "下乡调研"}));
        addLookups(db_, lists_, "TfrmSFY", named("DName", {"过路费", "停车费", "洗车费", "保险费", "年检费"}));
        addLookups(db_, lists_, "TfrmSOil", named("theName", {"92#汽油", "95#汽油", "0#柴油"}));
        addLookups(db_, lists_, "TfrmSXLC", named("theName", {"青禾市顺达汽修厂", "东湖汽车服务站"}));
        addLookups(db_, lists_, "TfrmSJYZ", named("theName", {"中心加油站", "东环路加油站", "北郊加油站"}));
        addLookups(db_, lists_, "TfrmSGuests",
                   named("theName", {"青禾市会展有限公司", "东湖宾馆", "青禾市第一中学"}));
        addLookups(db_, lists_, "TfrmSFleet", named("FName", {"第一车队", "第二车队"}));
        addLookups(db_, lists_, "TfrmDepartment", named("DName", {"办公室", "财务科", "业务科"}));
        // Every catalogued part that repairs() uses is listed here with its unit, because repair()
        // matches on both name and unit. 刹车油 is left out and gets a hand-typed price instead.
        addLookups(db_, lists_, "TfrmSPJ",
                   {{{"theName", "机油"}, {"theUnit", "桶"}, {"thePrice", "380"}, {"Remark", "4升"}},
                    {{"theName", "机油滤清器"}, {"theUnit", "个"}, {"thePrice", "45"}},
                    {{"theName", "空气滤清器"}, {"theUnit", "个"}, {"thePrice", "60"}},
                    {{"theName", "刹车片"}, {"theUnit", "套"}, {"thePrice", "420"}, {"Remark", "前轮"}},
                    {{"theName", "雨刮片"}, {"theUnit", "副"}, {"thePrice", "90"}},
                    {{"theName", "火花塞"}, {"theUnit", "个"}, {"thePrice", "55"}}});
        // The cards start empty; the month's first top-ups load them.
        std::vector<LookupValues> cards;
        // Only cars with a non-empty card add a row, so the rented car adds none. The car's plate
        // goes into the card's remark.
        for (const auto& c : kCars)
            if (*c.card)
                cards.push_back({{"theNum", c.card}, {"theYE", "0"}, {"Remark", c.plate}});
        addLookups(db_, lists_, "TfrmSCNum", cards);
    }

    void people() {
        struct P {
            const char *department, *name, *job, *phone, *address;
        };
        const P persons[] = {
            {"办公室", "王丽华", "主任", "13900000101", "青禾市东湖路8号"},
            {"办公室", "赵雪梅", "科员", "13900000102", "青禾市北门街21号"},
            {"办公室", "黄志伟", "科员", "13900000103", "青禾市石桥镇新街3号"},
            {"财务科", "刘建明", "科长", "13900000201", "青禾市人民路56号"},
            {"财务科", "何晓燕", "会计", "13900000202", "青禾市东湖路17号"},
            {"财务科", "林静", "出纳", "13900000203", "青禾市学府路2号"},
            {"业务科", "陈志远", "科长", "13900000301", "青禾市会展路9号"},
            {"业务科", "许文博", "科员", "13900000302", "青禾市北门街40号"},
            {"业务科", "梁晓峰", "科员", "13900000303", "青禾市人民路12号"},
            {"业务科", "邓佳慧", "科员", "13900000304", "青禾市学府路15号"},
        };
        // Persons are added through the person roster and drivers through the driver roster below,
        // so each row passes its roster's checks before any car refers to a driver.
        Roster personsRoster(db_, lists_, personRoster());
        for (const auto& p : persons)
            stored(personsRoster.add({{"DName", p.department},
                                      {"PName", p.name},
                                      {"theJob", p.job},
                                      {"thePhone", p.phone},
                                      {"theAddress", p.address}}),
                   p.name);
        // licenceDueInDays counts from runDay through due(): 40 lands inside the reminder window,
        // while 610 and above lie well beyond it.
        struct D {
            const char* name;
            const char* phone;
            int licenceDueInDays;
        };
        // 周建国's licence falls due within the reminder window.
        const D drivers[] = {
            {"周建国", "13700000011", 40},  {"吴海涛", "13700000012", 800}, {"郑志强", "13700000013", 1200},
            {"孙立平", "13700000014", 610}, {"马永军", "13700000015", 950},
        };
        Roster driversRoster(db_, lists_, driverRoster());
        for (const auto& d : drivers)
            stored(driversRoster.add({{"DName", d.name},
                                      {"theJob", "专职驾驶员"},
                                      {"thePhone", d.phone},
                                      {"theDQ", due(d.licenceDueInDays)}}),
                   d.name);
    }

    void cars() {
        // Inspection, insurance, maintenance and operating permit: one car
        // each falls due within the reminder window, the rest later.
        const int inWindow[][4] = {
            {25, 230, 160, 300}, {250, 50, 190, 320}, {270, 280, 12, 340}, {200, 210, 220, 330}, {240, 260, 175, 70},
        };
        // Row i of inWindow holds car i's offsets for BDate, XDate, YDate and YYDate, in that
        // order. The values 25, 50, 12 and 70 put cars 0, 1, 2 and 4 inside the window, while car
        // 3's earliest is 200. GDate lies 900 days before runDay for car 0 and 200 days further
        // back per index, so car 4's is 1700 days back.
        CarRegister reg(db_, lists_);
        for (std::size_t i = 0; i < std::size(kCars); ++i) {
            const SampleCar& c = kCars[i];
            stored(reg.add({{"theNum", c.plate},    {"thePP", c.brand},     {"theXH", c.model},
                            {"theYS", c.colour},    {"GDate", due(-900 - 200 * static_cast<int>(i))},
                            {"BDate", due(inWindow[i][0])}, {"M_JG", c.price}, {"theType", c.type},
                            {"M_ZJ", c.rent},       {"M_CB", c.costPerKm},  {"XDate", due(inWindow[i][1])},
                            {"YNum", c.card},       {"YDate", due(inWindow[i][2])},
                            {"YYDate", due(inWindow[i][3])}, {"FName", c.fleet}, {"DName", c.driver},
                            {"FDJH", c.engine},     {"CJH", c.frame}}),
                   c.plate);
        }
    }

    // Within a day the order is top-ups, applications, trips, operations, expenses, refuels,
    // repairs, and then subsidies on day 28. This fixes the reading each cost document records.
    // For example, car 0 starts at 48210, its day 2 trip runs to 48228, the day 3 application trip
    // runs to 48245, and the day 3 parking expense records 48245.
    void documentsOf(int day) {
        for (const auto& t : kTopUps)
            if (t.day == day) {
                TopUpForm f;
                f.date = on(day);
                f.card = t.card;
                f.amount = t.amount;
                f.payMethod = "银行转账";
                f.remark = "月初充值";
                stored(saveTopUp(db_, at(day), f), "加油卡储值单");
            }
        for (const auto& a : kApplications)
            if (a.day == day)
                application(a);
        for (const auto& t : kTrips)
            if (t.day == day)
                trip(t);
        for (const auto& o : kOperations)
            if (o.day == day)
                operation(o);
        for (const auto& e : kExpenses)
            if (e.day == day)
                expense(e);
        for (const auto& r : kRefuels)
            if (r.day == day)
                refuel(r);
        for (const auto& r : repairs())
            if (r.day == day)
                repair(r);
        // Subsidies have no day table: all of them are saved on the last sample day, with the same
        // pay method and remark.
        if (day == 28)
            for (const auto& s : kSubsidies) {
                SubsidyForm f;
                f.date = on(day);
                f.department = s.department;
                f.person = s.person;
                f.amount = s.amount;
                f.payMethod = "银行转账";
                f.remark = "本月燃油补助";
                stored(saveSubsidy(db_, at(day), f, 0), "燃油补助单");
            }
    }

    // Saves the application as a new document (id 0), then approves it and turns it into a trip.
    // Each stage returns early when the sample row asks for no more.
    void application(const SampleApplication& a) {
        const SampleCar& car = kCars[a.car];
        ApplicationForm f;
        f.applicationDate = on(a.day);
        f.kind = a.kind;
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        f.department = a.department;
        f.applicant = a.applicant;
        f.matter = a.matter;
        f.fromPlace = a.from;
        f.destination = a.destination;
        f.backPlace = a.back;
        // Every sample application starts and ends on its own day.
        f.fromDate = f.backDate = on(a.day);
        f.fromHour = a.fromHour;
        f.backHour = a.backHour;
        const auto saved = stored(saveApplication(db_, at(a.day), f, 0), "申请单");
        if (!a.approved)
            return;
        // Approval needs the id of the row just saved, so it can only follow saveApplication.
        stored(approveApplication(db_, at(a.day), saved.row.id), "审核");
        if (a.tripKm == 0)
            return;
        // Builds a trip form from the stored application. An empty result means the row just saved
        // can't be read back, and the fill stops with that row's number.
        auto made = tripFromApplication(db_, saved.row.id);
        if (!made)
            throw std::logic_error("申请单不见了：" + saved.row.number);
        // The readings come from the shared odometer rather than from the application. The
        // odometer advances by tripKm between the start and return readings.
        made->trip.startReading = reading(a.car);
        odometer_[a.car] += a.tripKm;
        made->trip.returnReading = reading(a.car);
        saveTrip(db_, at(a.day), made->trip, 0, made->number);
    }

    // A trip with no application. Tolls and parking follow from the distance: 18 km gives parking
    // 10 and tolls 0, 96 km gives tolls 15 and parking 0, and 46 km gives neither.
    void trip(const SampleTrip& t) {
        const SampleCar& car = kCars[t.car];
        TripForm f;
        f.useDate = f.fromDate = f.backDate = on(t.day);
        f.kind = t.kind;
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        f.department = t.department;
        f.user = t.user;
        f.matter = t.matter;
        f.tolls = t.km > 50 ? "15" : "0";
        f.parking = t.km < 30 ? "10" : "0";
        f.other = "0";
        f.fromPlace = t.from;
        f.destination = t.destination;
        f.backPlace = t.back;
        f.fromHour = t.fromHour;
        f.backHour = t.backHour;
        // The return minute is fixed at 30; the start minute keeps the form's default.
        f.backMinute = 30;
        // The start is the current reading. The odometer then advances by km, so the car's next
        // document starts where this trip ended.
        f.startReading = reading(t.car);
        odometer_[t.car] += t.km;
        f.returnReading = reading(t.car);
        saveTrip(db_, at(t.day), f, 0);
    }

    // Every paid run uses kOperationCar and returns to where it started, so backPlace repeats
    // from.
    void operation(const SampleOperation& o) {
        const SampleCar& car = kCars[kOperationCar];
        OperationForm f;
        f.date = f.fromDate = f.backDate = on(o.day);
        f.type = o.type;
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        f.customer = o.customer;
        f.goods = o.goods;
        f.fare = o.fare;
        f.payMethod = "银行转账";
        f.fuel = o.fuel;
        f.tolls = o.tolls;
        f.meals = o.meals;
        f.fromPlace = o.from;
        f.destination = o.destination;
        f.backPlace = o.from;
        f.fromHour = o.fromHour;
        f.backHour = o.backHour;
        f.startReading = reading(kOperationCar);
        odometer_[kOperationCar] += o.km;
        f.returnReading = reading(kOperationCar);
        stored(saveOperation(db_, at(o.day), f, 0), "营运单");
    }

    void expense(const SampleExpense& e) {
        const SampleCar& car = kCars[e.car];
        ExpenseForm f;
        f.date = on(e.day);
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        // The expense records the current reading without moving it.
        f.reading = reading(e.car);
        f.expense = e.name;
        f.amount = e.amount;
        f.payMethod = e.payMethod;
        f.remark = e.remark;
        stored(saveExpense(db_, at(e.day), f, 0), "费用单");
    }

    // amount is taken from refuelAmount on the same price and quantity strings, through value(). A
    // car with a card pays by card; a car with an empty card pays cash.
    void refuel(const SampleRefuel& r) {
        const SampleCar& car = kCars[r.car];
        RefuelForm f;
        f.date = on(r.day);
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        f.reading = reading(r.car);
        f.grade = r.grade;
        f.price = r.price;
        f.quantity = r.quantity;
        f.amount = refuelAmount(r.price, r.quantity).value();
        // Tests for an empty string: an empty card field is the cash case.
        if (*car.card) {
            f.kind = std::string(kCardPayment);
            f.card = car.card;
        } else {
            f.kind = std::string(kCashPayment);
            f.payMethod = "现金";
        }
        f.station = r.station;
        stored(saveRefuel(db_, at(r.day), f), "加油单");
    }

    // Builds the form line by line. A hand-priced part keeps its own price and has no part id,
    // while a catalogue part takes its id and price from the matching catalogue row. Each line
    // goes through settleLine before it is added.
    void repair(const SampleRepair& r) {
        const SampleCar& car = kCars[r.car];
        RepairForm f;
        f.date = on(r.day);
        f.fleet = car.fleet;
        f.car = car.plate;
        f.driver = car.driver;
        f.odometer = reading(r.car);
        f.shop = r.shop;
        f.labour = r.labour;
        f.payMethod = r.payMethod;
        f.remark = r.remark;
        for (const auto& p : r.parts) {
            RepairLine line;
            line.name = p.name;
            line.unit = p.unit;
            line.count = p.count;
            if (*p.price) {
                line.price = p.price; // typed by hand: joins the catalogue with the save
            } else {
                // Searches by name with no further filter and keeps only exact name-and-unit
                // matches. If several rows match, the last one wins.
                for (const auto& found : myFindPJ(db_, p.name, {}))
                    if (found.name == p.name && found.unit == p.unit) {
                        line.partId = found.id;
                        line.price = found.price.formatPlain();
                    }
                // A partId still at 0 means no catalogue row matched. The sample is then wrong,
                // and the fill stops.
                if (line.partId == 0)
                    throw std::logic_error(std::string("配件目录中没有 ") + p.name);
            }
            f.lines.push_back(settleLine(line));
        }
        stored(saveRepair(db_, at(r.day), f, {}), "维修单");
    }

    // db_ is borrowed and must outlive the Filler. lists_ is built on the same database and handed
    // to every look-up table, roster and car register.
    Database& db_;
    LookupLists lists_;
    std::string clerkPassword_;
    Session session_;
    Date month_{};
    Date runDay_{};
    // One reading per kCars index, advanced by trips, application trips and operations.
    std::vector<long long> odometer_;
};

} // namespace

// Runs the emptiness check and the fill in one transaction. A non-empty book sets the refusal and
// returns from the lambda before anything is written, while a logic_error from the fill leaves the
// lambda early. An empty Refusal comes back when the fill completes.
Refusal fillSampleBook(Database& db, const Date& runDay, std::string_view clerkPassword) {
    Refusal refusal;
    runTransaction(db, [&] {
        refusal = {};
        if (bookHasContent(db)) {
            refusal = {kSampleBookNotEmpty, {}};
            return;
        }
        Filler(db, runDay, clerkPassword).fill();
    });
    return refusal;
}

} // namespace korvane
