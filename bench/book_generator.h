// Fills a home folder with a book of realistic size and content for the
// benchmarks: organisation, cars, drivers, persons, lookups and five years of
// documents of every kind. The same seed and last day give the same book.
//
// The documents are written day by day, oldest first, so that numbers,
// dates and each car's readings grow with the row id the way an office that
// enters its documents every day makes them grow:
//  - theDate is the entry day, theNum its yymmdd and a running number per
//    table and day;
//  - every car has one odometer and one clock: a trip (vehicle use or
//    operation) starts after the car's previous trip has ended and at the
//    reading it ended with; refuels, expenses and repairs record the reading
//    of their moment;
//  - a deleted document (theDel = "是", about 2%) moved neither the odometer
//    nor the clock: it never happened;
//  - refuels paid by fuel card draw the card's balance, top-ups fill it, and
//    a refuel the balance cannot pay is paid otherwise; the final balances
//    stand in the card and car rows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <random>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/db/database.h"
#include "core/schema/schema.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "core/text/pinyin.h"

namespace korvane::bench {

// Tiny gives the small sizes bookSize lists, Full the large ones.
enum class BookScale { Full, Tiny };

// How much of everything a book holds.
struct BookSize {
    int cars = 0;
    int drivers = 0;
    int persons = 0;
    int departments = 0;
    int fleets = 0;
    int fuelCards = 0;
    int spareParts = 0;
    int vehicleUses = 0;    // UDD
    int otherDocuments = 0; // each of USQ, UFY, UJY, UCZ, UWX, UYY, UYB
    int years = 5;          // the documents cover the years up to the last day
};

// With Full and five years (about 1 826 days), the 1 000 000 vehicle uses come to about 548 a day
// on average. Weekdays weigh about three times as much as weekend days, so a busy weekday gets
// about 770, far below the 9 999-per-day limit that documents() enforces.
inline BookSize bookSize(BookScale scale) {
    BookSize s;
    if (scale == BookScale::Tiny) {
        s.cars = 20;
        s.drivers = 10;
        s.persons = 50;
        s.departments = 3;
        s.fleets = 3;
        s.fuelCards = 10;
        s.spareParts = 300;
        s.vehicleUses = 2000;
        s.otherDocuments = 200;
    } else {
        s.cars = 500;
        s.drivers = 200;
        s.persons = 2000;
        s.departments = 30;
        s.fleets = 10;
        s.fuelCards = 50;
        s.spareParts = 300;
        s.vehicleUses = 1000000;
        s.otherDocuments = 200000;
    }
    return s;
}

// One table and the number of rows this generator wrote into it.
struct RowCount {
    std::string table;
    std::int64_t rows = 0;
};

struct GeneratedBook {
    std::filesystem::path file;
    Date firstDay;
    Date lastDay;
    std::vector<RowCount> inserted; // rows this generator wrote, per table
    double loadSeconds = 0;         // layout, rows and commit
    // Time taken by db.analyze() after the commit.
    double analyzeSeconds = 0;
    // Size of the book file, measured after analyze.
    std::uintmax_t fileBytes = 0;
};

namespace detail {

// The characters of a UTF-8 text, one string each.
inline std::vector<std::string> utf8Characters(std::string_view text) {
    // The lead byte gives the length of a sequence: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four. The Chinese characters of the word lists take three bytes each;
    // substr stops at the end, so a cut-off last sequence gives a shorter string.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Left-pads with zeros but never truncates: pad(7, 4) is "0007", pad(12345, 4) stays "12345".
inline std::string pad(std::int64_t value, std::size_t digits) {
    std::string s = std::to_string(value);
    if (s.size() < digits)
        s.insert(0, digits - s.size(), '0');
    return s;
}

// An amount given in fen (hundredths), as Money.
inline Money fen(std::int64_t hundredths) { return Money::fromRaw(hundredths * (Money::kScale / 100)); }

// Every random draw of the generator goes through this one engine. The same seed therefore gives
// the same book only while the calls come in the same order, and adding or moving a draw anywhere
// changes all the data after it.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // A whole number in lo..hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        // A new distribution is made on each call; lo must not be greater than hi.
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
    }
    // Narrows the result to int; callers pass int bounds, so the value fits.
    int intBetween(int lo, int hi) { return static_cast<int>(between(lo, hi)); }
    // True in `percent` of the cases (fractions allowed, down to 0.01).
    bool percent(double p) { return between(0, 9999) < static_cast<std::int64_t>(p * 100); }
    // The container must not be empty: for an empty one the range would be 0..-1.
    template <class Container>
    const auto& pick(const Container& c) {
        return c[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(std::size(c)) - 1))];
    }
    // The digits are independent, so the text may start with zeros.
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + between(0, 9));
        return s;
    }

private:
    std::mt19937_64 engine_;
};

// Texts the book is made of.
namespace words {

// The single-character surnames are stored joined together; the constructor splits them with
// utf8Characters.
inline constexpr std::string_view kSurnames =
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜"
    "崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤";
// Joined in the same way as the surnames; uniqueName picks one or two of them per name.
inline constexpr std::string_view kGivenNames =
    "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红鹏飞建国文辉力斌宇浩凯健俊帆帅旭宁龙林欣晨阳佳琪"
    "雪梅琳莉婷慧颖倩博志伦鑫海波峰亮成东新春晓庆永德荣思嘉雨泽子轩然一诚瑞安";

// Thirty names; more departments than this repeat names by modulo.
inline const std::vector<std::string_view> kDepartments{
    "办公室",   "财务处", "人事处",   "后勤服务中心", "保卫处",     "基建处",   "科技处",   "信息中心",
    "档案室",   "审计处", "法规处",   "宣传部",       "组织部",     "工会",     "团委",     "纪检监察室",
    "规划处",   "采购中心", "培训中心", "质量管理处",   "安全生产处", "市场部",   "销售部",   "研发中心",
    "生产部",   "物资处", "离退休干部处", "接待处",     "综合处",     "发展改革处"};
inline const std::vector<std::string_view> kJobs{"科员", "副科长", "科长", "副处长", "处长", "主任",
                                                 "副主任", "干事", "工程师", "会计"};
inline const std::vector<std::string_view> kDistricts{"东城区", "西城区", "朝阳区", "海淀区", "丰台区",
                                                      "石景山区", "通州区", "大兴区", "昌平区", "顺义区"};
inline const std::vector<std::string_view> kStreets{"建国路", "长安街", "学院路", "中关村大街", "复兴路",
                                                    "安定路", "京顺路", "金融街", "广渠路", "西直门外大街"};
inline const std::vector<std::string_view> kDigits{"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// One car make with its models. minPrice and maxPrice are in thousands of yuan; cars() multiplies
// them by 100000 to get fen.
struct Make {
    std::string_view name;
    std::vector<std::string_view> models;
    bool diesel; // buses and lorries
    int minPrice, maxPrice; // in thousands of yuan
};
inline const std::vector<Make> kMakes{
    {"红旗", {"H5", "H7", "HS5", "E-HS9"}, false, 150, 500},
    {"大众", {"帕萨特", "迈腾", "朗逸", "途观L"}, false, 120, 300},
    {"丰田", {"凯美瑞", "卡罗拉", "汉兰达", "考斯特"}, false, 120, 450},
    {"别克", {"GL8", "君越", "英朗"}, false, 100, 350},
    {"本田", {"雅阁", "CR-V", "奥德赛"}, false, 130, 300},
    {"比亚迪", {"汉", "唐", "秦PLUS", "宋PLUS"}, false, 100, 300},
    {"吉利", {"博越", "帝豪", "星越L"}, false, 70, 200},
    {"长城", {"哈弗H6", "炮"}, false, 90, 180},
    {"五菱", {"宏光", "荣光"}, false, 40, 80},
    {"宇通", {"ZK6107", "ZK6122"}, true, 400, 900},
    {"金龙", {"XMQ6127", "XMQ6608"}, true, 300, 800},
    {"奥迪", {"A6L", "Q5L"}, false, 350, 600},
    {"日产", {"天籁", "轩逸", "途乐"}, false, 90, 500},
    {"现代", {"索纳塔", "途胜"}, false, 100, 200},
    {"长安", {"CS75", "逸动", "睿行"}, false, 60, 150},
    {"解放", {"J6P", "虎V"}, true, 150, 450},
    {"东风", {"天锦", "风神AX7"}, false, 100, 300},
    {"江淮", {"瑞风M4", "帅铃"}, true, 90, 200},
    {"福田", {"欧曼", "图雅诺"}, true, 120, 400},
    {"荣威", {"i5", "RX5"}, false, 70, 150},
};
inline const std::vector<std::string_view> kColours{"白色", "黑色", "银灰色", "香槟色", "红色", "蓝色"};
// Letters for plates and engine numbers, picked with a uniform index.
inline constexpr std::string_view kPlateLetters = "ABCDEFGHJKLMNPQ";
// Characters for the 14 random characters of a VIN.
inline constexpr std::string_view kVinLetters = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";

inline const std::vector<std::string_view> kPaymentMethods{"现金", "公务卡", "转账", "加油卡", "支票", "挂账"};
inline const std::vector<std::string_view> kUseKinds{"公出", "接待", "会议", "送站", "接站",
                                                     "下乡", "检查", "培训", "应急", "其他"};
inline const std::vector<std::string_view> kAddresses{
    "市政府",     "市人大",     "市政协",       "首都国际机场", "大兴国际机场", "北京站",     "北京南站",
    "北京西站",   "国家会议中心", "市人民医院", "区政府",       "开发区管委会", "会展中心",   "市委党校",
    "市财政局",   "市交通委",   "市公安局",     "市税务局",     "天津分公司",   "廊坊办事处", "怀柔基地",
    "密云水库",   "延庆培训中心", "顺义仓库",   "通州副中心",   "亦庄工业园",   "中关村软件园", "房山分厂",
    "门头沟项目部", "平谷基地", "昌平科技园",   "石家庄",       "保定",         "承德",       "张家口",
    "唐山"};
// The usual start and end place of trips; tripColumns uses it in 85% and 90% of cases.
inline constexpr std::string_view kHome = "本单位";
inline const std::vector<std::string_view> kMatters{
    "参加全市工作会议", "接送来访客人", "下基层调研", "检查安全生产工作", "送文件材料",
    "参加业务培训",     "火车站接站",   "机场送机",   "采购办公用品",     "陪同领导视察",
    "参加招标会",       "项目现场检查", "慰问离退休职工", "到银行办理业务", "参加上级部门会议",
    "督导检查",         "年度审计",     "送车保养",   "外出考察学习",     "参加展会布展"};
struct Expense {
    std::string_view name;
    int minYuan, maxYuan;
};
inline const std::vector<Expense> kExpenses{
    {"保险费", 3000, 9000}, {"年检费", 200, 600},   {"洗车费", 20, 80},   {"过路费", 10, 200},
    {"停车费", 5, 100},     {"违章罚款", 50, 200},  {"车船税", 300, 1500}, {"美容费", 100, 800},
    {"ETC充值", 200, 1000}, {"代驾费", 50, 300}};
// A fuel kind; its diesel flag must match a car's for the car to use it.
struct Fuel {
    std::string_view name;
    bool diesel;
    int fenPerLitre; // a typical price
};
inline const std::vector<Fuel> kFuels{{"92号汽油", false, 752}, {"95号汽油", false, 803},
                                      {"98号汽油", false, 895}, {"0号柴油", true, 728},
                                      {"-10号柴油", true, 771}};
inline const std::vector<std::string_view> kRepairShops{
    "市汽车修理一厂", "交通局汽修厂", "一汽大众特约维修站", "广汽丰田特约维修站", "别克特约维修站",
    "本田特约维修站", "比亚迪服务站", "红旗服务中心",       "安吉汽修中心",       "京通快修"};
inline const std::vector<std::string_view> kStations{
    "中石化建国路加油站", "中石化京顺路加油站", "中石油学院路加油站", "中石油东四环加油站",
    "中石化亦庄加油站",   "望京加油站",         "中石油通州加油站",   "中石化大兴加油站",
    "中海油顺义加油站",   "中石化昌平加油站"};
inline const std::vector<std::string_view> kCustomers{
    "顺达物流有限公司", "华联超市",     "首创建材公司", "京城旅行社",   "新发地农产品市场",
    "北方汽车运输公司", "天通苑客运站", "铁路快运营业部", "燕山石化公司", "市第二中学",
    "市第一人民医院",   "国贸商城",     "长城旅游公司", "北辰会展公司", "永安建筑公司"};
inline const std::vector<std::string_view> kGoods{"乘客", "建材", "蔬菜", "日用百货", "钢材",
                                                  "办公设备", "文件资料", "家具", "粮油", "医疗器械"};
inline const std::vector<std::string_view> kOtherCosts{"洗车", "加水", "过桥", "餐费", "拖车"};
inline const std::vector<std::string_view> kRemarks{"补录", "已结算", "含往返", "领导交办", "临时任务"};

// A part kind with its unit and its price range in whole yuan.
struct PartKind {
    std::string_view name;
    std::string_view unit;
    int minYuan, maxYuan;
};
inline const std::vector<PartKind> kParts{
    {"机油", "升", 40, 120},          {"机油滤清器", "个", 30, 150},   {"空气滤清器", "个", 40, 200},
    {"空调滤清器", "个", 30, 150},    {"汽油滤清器", "个", 40, 200},   {"柴油滤清器", "个", 60, 300},
    {"火花塞", "只", 30, 150},        {"刹车片", "套", 200, 900},      {"刹车盘", "块", 300, 1200},
    {"刹车油", "升", 40, 120},        {"雨刮片", "副", 40, 200},       {"轮胎", "条", 400, 1800},
    {"蓄电池", "块", 400, 1500},      {"正时皮带", "条", 200, 800},    {"发电机皮带", "条", 80, 300},
    {"水泵", "个", 300, 1200},        {"节温器", "个", 100, 500},      {"防冻液", "升", 20, 60},
    {"变速箱油", "升", 60, 200},      {"离合器片", "片", 300, 1200},   {"离合器压盘", "个", 400, 1500},
    {"减震器", "只", 300, 1500},      {"球头", "个", 80, 400},         {"方向机拉杆", "根", 150, 600},
    {"半轴", "根", 500, 2000},        {"轮毂轴承", "个", 150, 800},    {"大灯灯泡", "只", 30, 400},
    {"尾灯总成", "个", 300, 1500},    {"雾灯", "个", 100, 600},        {"后视镜", "个", 200, 1500},
    {"前保险杠", "个", 600, 3000},    {"门把手", "个", 80, 400},       {"玻璃升降器", "个", 200, 900},
    {"喇叭", "个", 50, 300},          {"起动机", "个", 800, 3000},     {"发电机", "个", 1000, 4000},
    {"点火线圈", "个", 150, 700},     {"氧传感器", "个", 200, 900},    {"节气门", "个", 600, 2500},
    {"喷油嘴", "个", 200, 900},       {"燃油泵", "个", 400, 1800},     {"散热器", "个", 500, 2000},
    {"冷凝器", "个", 500, 2000},      {"空调压缩机", "个", 1500, 5000}, {"鼓风机", "个", 300, 1200},
    {"排气管", "根", 300, 1500},      {"三元催化器", "个", 1500, 6000}, {"消声器", "个", 300, 1500},
    {"转向助力油", "升", 30, 100},    {"玻璃水", "升", 5, 20},         {"轮毂", "个", 500, 3000},
    {"气门室盖垫", "个", 50, 300},    {"油底壳垫", "个", 50, 300},     {"气缸垫", "个", 150, 600},
    {"活塞环", "套", 300, 1200},      {"曲轴油封", "个", 50, 300},     {"稳定杆胶套", "个", 30, 150},
    {"下摆臂", "个", 300, 1200},      {"制动分泵", "个", 200, 800},    {"制动总泵", "个", 400, 1500}};
// A grade whose percentage scales a part kind's price.
struct PartGrade {
    std::string_view name;
    int percentOfPrice;
};
// 60 part kinds times 5 grades give 300 distinct names, which is exactly spareParts at both
// scales; more parts would repeat names.
inline const std::vector<PartGrade> kPartGrades{
    {"原厂", 100}, {"副厂", 60}, {"进口", 140}, {"国产", 70}, {"加强型", 120}};

} // namespace words

// Generation must go master data, then documents, then balances, because the document builders
// draw from the cars, persons and parts the first step collects. Each method appends its row to
// params_ and hands it to insert(). A generator is meant to run once; a second run() would insert
// everything again.
class BookGenerator {
public:
    BookGenerator(Database& db, const BookSize& size, std::uint64_t seed, const Date& lastDay,
                  std::ostream* progress)
        : db_(db), size_(size), random_(seed), lastDay_(lastDay), progress_(progress) {
        // Example: lastDay 2024-12-31 with 5 years gives firstDay 2020-01-01 and days_ = 1827,
        // since 2020 and 2024 are leap years.
        firstDay_ = addDays(addYears(lastDay_, -size_.years), 1);
        days_ = static_cast<int>(daysBetween(firstDay_, lastDay_)) + 1;
        surnames_ = utf8Characters(words::kSurnames);
        givenNames_ = utf8Characters(words::kGivenNames);
        // 48 slots hold the longest row, UYY with 39 values, so the buffer is never reallocated.
        params_.reserve(48);
    }

    Date firstDay() const { return firstDay_; }

    // cars() divides by the sizes of fleets_, drivers_ and cards_, so departments, drivers, fleets
    // and fuel cards must each be at least one.
    void run() {
        masterData();
        documents();
        storeBalances();
    }

    // Returns a copy of the counts.
    std::vector<RowCount> inserted() const { return inserted_; }

private:
    // ------------------------------------------------------------ master data

    struct Car {
        std::string plate;
        std::string fleet;
        std::string driver;
        // Index into both cards_ and balances_.
        std::size_t card = 0;
        Money costPerKm;
        std::string fuel;
        // Chosen by the make; it decides the fuel kind and the refuel litres.
        bool diesel = false;
        std::int64_t odometer = 0; // km
        std::int64_t freeAt = 0;   // minutes since the first day began
    };
    struct Person {
        std::string name;
        std::string department;
    };
    // id is the SPJ row id; repair() stores it in UWX_List.thePID.
    struct Part {
        std::string name;
        std::string unit;
        std::string py;
        Money price;
        std::int64_t id = 0;
    };

    // Persons and drivers share names_, so no driver has the name of a person.
    void masterData() {
        // Departments and their people.
        for (int i = 0; i < size_.departments; ++i) {
            // The modulo repeats department names when there are more than 30.
            std::string name(words::kDepartments[static_cast<std::size_t>(i) % words::kDepartments.size()]);
            departments_.push_back(name);
            insert("SDepartment", "INSERT INTO SDepartment (DName, Remark, thePY) VALUES (?, ?, ?)",
                   {name, "", pinyin(name)});
        }
        for (int i = 0; i < size_.persons; ++i) {
            // The department is picked at random, so a department may end up with no people.
            Person p{uniqueName(), random_.pick(departments_)};
            insert("SPerson",
                   "INSERT INTO SPerson (DName, PName, theJob, thePhone, theIDCard, theAddress, Remark, thePY) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {p.department, p.name, std::string(random_.pick(words::kJobs)), phone(), idCard(),
                    address(), "", pinyin(p.name)});
            persons_.push_back(std::move(p));
        }
        for (int i = 0; i < size_.drivers; ++i) {
            std::string name = uniqueName();
            // Licence dates run from 20 days before lastDay to about six years after it.
            Date licence = addDays(lastDay_, random_.intBetween(-20, 6 * 365));
            insert("SDri",
                   "INSERT INTO SDri (DName, theJob, thePhone, theIDCard, theAddress, Remark, thePY, theDQ) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {name, i % 20 == 0 ? "班长" : "驾驶员", phone(), idCard(), address(), "", pinyin(name),
                    formatDate(licence)});
            drivers_.push_back(std::move(name));
        }
        for (int i = 0; i < size_.fleets; ++i) {
            // The first ten fleets are named with kDigits; from the eleventh on, the name holds
            // the arabic number: i = 12 gives "第13车队".
            std::string name = "第" + std::string(words::kDigits[static_cast<std::size_t>(i) % 10]) + "车队";
            if (i >= 10)
                name = "第" + std::to_string(i + 1) + "车队";
            fleets_.push_back(name);
            insert("SFleet", "INSERT INTO SFleet (FName, Remark, thePY) VALUES (?, ?, ?)", {name, "", pinyin(name)});
        }
        for (int i = 0; i < size_.fuelCards; ++i) {
            // The middle part 200000 + 37·i is different for each card and stays six digits until
            // i reaches 21622, so card numbers are unique whatever the random tail.
            cards_.push_back("1000113" + pad(200000 + i * 37, 6) + random_.digits(6));
            // The starting balance is 500 to 3000 whole yuan, given as fen.
            balances_.push_back(fen(random_.between(500, 3000) * 100));
            insert("SCNum", "INSERT INTO SCNum (theNum, theYE, Remark) VALUES (?, ?, ?)",
                   {cards_.back(), balances_.back(), ""});
        }
        lookups();
        cars();
    }

    void lookups() {
        // The new book already holds 本单位, the two operation kinds and the
        // two ownership kinds.
        auto dname = [&](std::string_view table, const auto& names) {
            const std::string sql = "INSERT INTO " + std::string(table) + " (DName, Remark, thePY) VALUES (?, ?, ?)";
            for (const auto& n : names) {
                std::string name(n);
                insert(table, sql, {name, "", pinyin(name)});
            }
        };
        auto thename = [&](std::string_view table, const auto& names) {
            const std::string sql = "INSERT INTO " + std::string(table) + " (theName, Remark) VALUES (?, ?)";
            for (const auto& n : names)
                insert(table, sql, {std::string(n), ""});
        };
        dname("SType", words::kPaymentMethods);
        dname("SDType", words::kUseKinds);
        dname("SAdd", words::kAddresses);
        dname("SJT", words::kMatters);
        std::vector<std::string_view> expenses, fuels;
        for (const auto& e : words::kExpenses)
            expenses.push_back(e.name);
        for (const auto& f : words::kFuels)
            fuels.push_back(f.name);
        dname("SFY", expenses);
        thename("SOil", fuels);
        thename("SXLC", words::kRepairShops);
        thename("SJYZ", words::kStations);
        thename("SGuests", words::kCustomers);

        // Card i % 60 gives the kind and (i / 60) % 5 the grade, so parts 0..59 are of the first
        // grade and 240..299 of the last.
        for (int i = 0; i < size_.spareParts; ++i) {
            const auto& kind = words::kParts[static_cast<std::size_t>(i) % words::kParts.size()];
            const auto& grade =
                words::kPartGrades[static_cast<std::size_t>(i) / words::kParts.size() % words::kPartGrades.size()];
            Part part;
            part.name = std::string(grade.name) + std::string(kind.name);
            part.unit = std::string(kind.unit);
            part.py = pinyin(part.name);
            // Yuan times percent is fen: 40 yuan at 60% is fen(2400), that is 24.00.
            part.price = fen(random_.between(kind.minYuan, kind.maxYuan) * grade.percentOfPrice);
            // db_.insert is used so the row id is returned; count is then called by hand, since
            // this does not go through insert().
            part.id = db_.insert("INSERT INTO SPJ (theName, theUnit, thePrice, Remark, thePY) VALUES (?, ?, ?, ?, ?)",
                                 {part.name, part.unit, part.price, "", part.py});
            count("SPJ");
            parts_.push_back(std::move(part));
        }
    }

    void cars() {
        std::unordered_set<std::string> plates;
        for (int i = 0; i < size_.cars; ++i) {
            Car car;
            // A new plate is drawn until the set accepts it; 15 letters times 100 000 digit
            // strings leave plenty of room for 500 cars.
            do {
                car.plate = "京" + std::string(1, words::kPlateLetters[static_cast<std::size_t>(
                                                   random_.between(0, words::kPlateLetters.size() - 1))]) +
                            random_.digits(5);
            } while (!plates.insert(car.plate).second);
            const auto& make = random_.pick(words::kMakes);
            // Fleets, drivers and cards are handed out in turn, so with 500 cars and 50 cards,
            // card k serves cars k, k+50, …, k+450.
            car.fleet = fleets_[static_cast<std::size_t>(i) % fleets_.size()];
            car.driver = drivers_[static_cast<std::size_t>(i) % drivers_.size()];
            car.card = static_cast<std::size_t>(i) % cards_.size();
            car.diesel = make.diesel;
            // Diesel cars cost 1.80 to 3.50 per km, the others 0.80 to 2.50.
            car.costPerKm = fen(make.diesel ? random_.between(180, 350) : random_.between(80, 250));
            // Draws fuels until one matches the diesel flag and is not 98号汽油; both kinds have such
            // fuels, so the loop always ends.
            for (;;) {
                const auto& fuel = random_.pick(words::kFuels);
                if (fuel.diesel == car.diesel && fuel.name != "98号汽油") {
                    car.fuel = std::string(fuel.name);
                    break;
                }
            }
            // The starting odometer lies between 3 000 and 150 000 km.
            car.odometer = random_.between(3000, 150000);
            // A busy tenth of the fleet drives three times as often.
            carWeights_.push_back(i % 10 == 0 ? 3 : 1);
            // Thousands of yuan times 100000 is fen: 150 gives 15 000 000 fen, that is 150 000
            // yuan.
            Money price = fen(random_.between(make.minPrice, make.maxPrice) * 100000);
            // Cars were bought 30 days to about eight years before the first day.
            Date bought = addDays(firstDay_, -random_.intBetween(30, 8 * 365));
            // YYE is stored as zero here; storeBalances writes each card's final balance later.
            insert("SCar",
                   "INSERT INTO SCar (theNum, thePP, theXH, theYS, GDate, BDate, M_JG, theType, M_ZJ, M_CB, "
                   "Remark, XDate, YNum, YYE, YDate, YYDate, FName, DName, FDJH, CJH) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {car.plate, std::string(make.name), std::string(random_.pick(make.models)),
                    std::string(random_.pick(words::kColours)), formatDate(bought),
                    formatDate(addDays(lastDay_, random_.intBetween(0, 365))), price,
                    random_.percent(85) ? "自购" : "租用", fen(price.raw() / 100 / 10), car.costPerKm, "",
                    formatDate(addDays(lastDay_, random_.intBetween(-10, 365))), cards_[car.card], Money(),
                    formatDate(addDays(lastDay_, random_.intBetween(30, 700))),
                    formatDate(addDays(lastDay_, random_.intBetween(30, 700))), car.fleet, car.driver,
                    engineNumber(), vin()});
            cars_.push_back(std::move(car));
        }
        // Running sums of the weights for pickCar: with 500 cars, 50 weigh 3 and 450 weigh 1,
        // ending at 600.
        std::int64_t sum = 0;
        for (int w : carWeights_) {
            sum += w;
            carCumulative_.push_back(sum);
        }
    }

    // ------------------------------------------------------------ documents

    enum Kind { SQ, DD, YY, JY, FY, CZ, WX, YB, KindCount };

    // All documents of a day are written before the next day's, kinds in enum order within a day,
    // so row ids grow with the dates.
    void documents() {
        static constexpr const char* kTables[KindCount] = {"USQ", "UDD", "UYY", "UJY", "UFY", "UCZ", "UWX", "UYB"};
        // spread is called once per kind, in order, so the day counts depend on the order of the
        // kinds.
        std::vector<int> perDay[KindCount];
        for (int k = 0; k < KindCount; ++k)
            perDay[k] = spread(k == DD ? size_.vehicleUses : size_.otherDocuments);
        // Fills yymmdd_ and dates_ for every day of the range before any document is written.
        for (int d = 0; d < days_; ++d) {
            yymmdd_.push_back(formatYYMMDD(addDays(firstDay_, d)));
            dateText(d);
        }
        int reported = 0;
        for (int d = 0; d < days_; ++d) {
            for (int k = 0; k < KindCount; ++k) {
                int n = perDay[k][static_cast<std::size_t>(d)];
                // The running number has four digits, so a fifth would change the shape of theNum.
                if (n > 9999)
                    throw std::runtime_error(std::string("单日单据过多：") + kTables[k]);
                for (int seq = 1; seq <= n; ++seq) {
                    std::string num = yymmdd_[static_cast<std::size_t>(d)] + pad(seq, 4);
                    switch (k) {
                    case SQ: application(d, num); break;
                    case DD: vehicleUse(d, num); break;
                    case YY: operation(d, num); break;
                    case JY: refuel(d, num); break;
                    case FY: expense(d, num); break;
                    case CZ: topUp(d, num); break;
                    case WX: repair(d, num); break;
                    case YB: subsidy(d, num); break;
                    }
                }
            }
            // Integer tenths of the days done: with 1827 days, d = 182 gives 1 (10%) and the last
            // day gives 10 (100%); each tenth is reported once.
            int tenth = (d + 1) * 10 / days_;
            if (progress_ && tenth > reported) {
                reported = tenth;
                *progress_ << "  " << reported * 10 << "% of the days (" << dateText(d) << ")" << std::endl;
            }
        }
    }

    // Splits a number of documents over the days: weekdays busier than
    // weekends, every day a little different; exactly `total` in all.
    std::vector<int> spread(int total) {
        // Saturday and Sunday weigh 0.35 and weekdays 1.0, each times a random 0.85 to 1.15.
        std::vector<double> weights;
        double sum = 0;
        // 2024-01-01 is a Monday, so weekday 0 is Monday; the +7 and second %7 keep days before it
        // in 0..6.
        const Date monday{2024, 1, 1};
        for (int d = 0; d < days_; ++d) {
            std::int64_t weekday = ((daysBetween(monday, addDays(firstDay_, d)) % 7) + 7) % 7;
            double w = (weekday >= 5 ? 0.35 : 1.0) * (0.85 + 0.3 * static_cast<double>(random_.between(0, 1000)) / 1000);
            weights.push_back(w);
            sum += w;
        }
        std::vector<int> counts;
        double cumulative = 0;
        std::int64_t given = 0;
        for (double w : weights) {
            cumulative += w;
            // Each day gets the rise of floor(total × share so far). The 1e-9 stops a value like
            // 2.9999999 from flooring to 2. Example: total 10 over three equal days gives 3, 6,
            // 10, that is counts 3, 3, 4.
            auto upTo = static_cast<std::int64_t>(std::floor(static_cast<double>(total) * cumulative / sum + 1e-9));
            upTo = std::min<std::int64_t>(upTo, total);
            counts.push_back(static_cast<int>(upTo - given));
            given = upTo;
        }
        // Adds whatever rounding left over to the last day, so the counts add up to exactly total.
        counts.back() += static_cast<int>(total - given);
        return counts;
    }

    // The columns every document starts with.
    void head(int day, const std::string& num, bool deleted) {
        // Clears params_ and writes the five columns each document table starts with. Every
        // builder calls this before its own columns; repair() writes its part lines first, because
        // those reuse params_.
        params_.clear();
        params_.emplace_back(dateText(day));
        params_.emplace_back(num);
        params_.emplace_back(deleted ? "是" : "否");
        params_.emplace_back(kAdminUserName);
        params_.emplace_back(random_.percent(5) ? std::string(random_.pick(words::kRemarks)) : std::string());
    }

    // About 2% of documents are written as deleted; drive() and the balance updates skip them.
    bool deletedOne() { return random_.percent(2); }

    // A car for a document of the day, preferring one that is not out
    // until the evening already.
    std::size_t pickCar(int day) {
        // Weighted choice: r in 1..sum, and the first running sum not below r picks the car. With
        // weights 3, 1, 1 (sums 3, 4, 5), r = 4 picks the second car. A car already out past 19:00
        // of the day is drawn again, up to five times; after that the last one drawn is kept.
        std::size_t c = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::int64_t r = random_.between(1, carCumulative_.back());
            c = static_cast<std::size_t>(std::lower_bound(carCumulative_.begin(), carCumulative_.end(), r) -
                                         carCumulative_.begin());
            if (cars_[c].freeAt < static_cast<std::int64_t>(day) * 1440 + 19 * 60)
                break;
        }
        return c;
    }

    // 85% of documents name the car's own driver, the rest a random one.
    std::string driverOf(const Car& car) {
        return random_.percent(85) ? car.driver : random_.pick(drivers_);
    }

    // Times count minutes from midnight of the first day, so start / 1440 is the day index and
    // start % 1440 the time of day.
    struct Trip {
        std::int64_t start = 0; // minutes since the first day began
        std::int64_t end = 0;
        std::int64_t begin = 0; // readings
        std::int64_t finish = 0;
    };

    // A trip of the car starting on the day (or when the car is back);
    // it moves the car's odometer and clock unless the document is deleted.
    Trip drive(Car& car, int day, bool deleted) {
        // 10% of trips are long (100 to 600 km), the rest 3 to 80 km. A trip starts at the later
        // of 10 to 60 minutes after the car is free, or 07:00 to 09:30 of the day. It lasts km ×
        // 60 / (35 to 60 km/h) plus 15 to 240 minutes of stops: 40 km at 40 km/h is 60 minutes
        // plus the stops.
        Trip t;
        std::int64_t km = random_.percent(10) ? random_.between(100, 600) : random_.between(3, 80);
        t.start = std::max(car.freeAt + random_.between(10, 60),
                           static_cast<std::int64_t>(day) * 1440 + random_.between(7 * 60, 9 * 60 + 30));
        t.end = t.start + km * 60 / random_.between(35, 60) + random_.between(15, 240);
        t.begin = car.odometer;
        t.finish = car.odometer + km;
        // A deleted trip leaves the car as it was, so the next trip starts at the same reading and
        // time.
        if (!deleted) {
            // In 10% of trips 1 to 15 km go unrecorded, so the next trip starts above this trip's
            // finish.
            car.odometer = t.finish + (random_.percent(10) ? random_.between(1, 15) : 0);
            car.freeAt = t.end;
        }
        return t;
    }

    // BName, BDate, BTime, [BCount], MName, FName, FDate, FTime, [FCount,
    // M_CB], BMin, FMin, BT, FT, DMin: the trip columns in layout order.
    void tripColumns(const Trip& t, bool withReadings, Money costPerKm) {
        // The day indexes may pass the last day when a trip ends later; dateText makes those dates
        // as needed. Example: start 1500 is day 1 at 01:00.
        auto startDay = static_cast<int>(t.start / 1440);
        auto endDay = static_cast<int>(t.end / 1440);
        int bh = static_cast<int>(t.start % 1440 / 60), bm = static_cast<int>(t.start % 60);
        int fh = static_cast<int>(t.end % 1440 / 60), fm = static_cast<int>(t.end % 60);
        params_.emplace_back(random_.percent(85) ? std::string(words::kHome)
                                                 : std::string(random_.pick(words::kAddresses)));
        params_.emplace_back(dateText(startDay));
        params_.emplace_back(bh);
        // Without readings (applications), BCount, FCount and M_CB are left out, which gives the
        // shorter USQ column order.
        if (withReadings)
            params_.emplace_back(static_cast<long long>(t.begin));
        std::string destination(random_.pick(words::kAddresses));
        // One destination in ten names a second address, joined with "、".
        if (random_.percent(10))
            destination += "、" + std::string(random_.pick(words::kAddresses));
        params_.emplace_back(std::move(destination));
        params_.emplace_back(random_.percent(90) ? std::string(words::kHome)
                                                 : std::string(random_.pick(words::kAddresses)));
        params_.emplace_back(dateText(endDay));
        params_.emplace_back(fh);
        if (withReadings) {
            params_.emplace_back(static_cast<long long>(t.finish));
            params_.emplace_back(costPerKm);
        }
        params_.emplace_back(bm);
        params_.emplace_back(fm);
        params_.emplace_back(formatTime(bh, bm));
        params_.emplace_back(formatTime(fh, fm));
        // DMin is the length of the trip in minutes.
        params_.emplace_back(static_cast<long long>(t.end - t.start));
    }

    // Zero in percentZero% of cases; otherwise whole yuan, with .50 added in one case out of five.
    Money yuanOrZero(double percentZero, int minYuan, int maxYuan) {
        if (random_.percent(percentZero))
            return Money();
        // The .50 is 50 fen, added to the whole yuan already in fen.
        return fen(random_.between(minYuan, maxYuan) * 100 + (random_.percent(20) ? 50 : 0));
    }

    void vehicleUse(int day, const std::string& num) {
        // The draws are made in this order, and "other" is drawn before head(), so that DQT gets a
        // text only when M_QT is not zero.
        bool deleted = deletedOne();
        std::size_t c = pickCar(day);
        Car& car = cars_[c];
        const Person& person = random_.pick(persons_);
        Trip trip = drive(car, day, deleted);
        Money other = yuanOrZero(90, 10, 150);
        head(day, num, deleted);
        // The trip's start day, which is later than theDate when the car was still out.
        params_.emplace_back(dateText(static_cast<int>(trip.start / 1440))); // DDDate
        params_.emplace_back(car.plate);
        params_.emplace_back(driverOf(car));
        params_.emplace_back(person.department);
        params_.emplace_back(person.name);
        params_.emplace_back(std::string(random_.pick(words::kMatters)));
        params_.emplace_back(yuanOrZero(50, 5, 200)); // M_GL, tolls
        params_.emplace_back(yuanOrZero(60, 5, 60));  // M_TC, parking
        params_.emplace_back(other);                  // M_QT
        params_.emplace_back(other.isZero() ? std::string() : std::string(random_.pick(words::kOtherCosts)));
        params_.emplace_back(random_.percent(60) ? std::string("公出") : std::string(random_.pick(words::kUseKinds)));
        tripColumns(trip, true, car.costPerKm);
        params_.emplace_back(car.fleet); // CDName
        // Every value was put into params_ in exactly the column order of this statement.
        insert("UDD",
               "INSERT INTO UDD (theDate, theNum, theDel, UName, Remark, DDDate, CarNum, DName, PName, PrName, "
               "DMemo, M_GL, M_TC, M_QT, DQT, DDType, BName, BDate, BTime, BCount, MName, FName, FDate, FTime, "
               "FCount, M_CB, BMin, FMin, BT, FT, DMin, CDName) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?)");
    }

    // An application for a trip in the next days; approved and used ones
    // carry the car, driver and dates of approval and use.
    void application(int day, const std::string& num) {
        // An application does not call drive(), so it moves neither the odometer nor the clock of
        // the car.
        bool deleted = deletedOne();
        const Person& person = random_.pick(persons_);
        int tripDay = day + random_.intBetween(0, 3);
        Trip trip;
        trip.start = static_cast<std::int64_t>(tripDay) * 1440 + random_.between(7 * 60, 10 * 60);
        trip.end = trip.start + random_.between(60, 600);
        // Only half the applications of the last three days are approved, against 95% of the older
        // ones.
        bool recent = day >= days_ - 3;
        bool approved = random_.percent(recent ? 50 : 95);
        // An approved trip counts as used only if its day falls within the book's range.
        bool used = approved && tripDay < days_;
        // pickCar may get a day past the last one; it only compares that day with the cars'
        // clocks.
        const Car* car = approved ? &cars_[pickCar(tripDay)] : nullptr;
        head(day, num, deleted);
        params_.emplace_back(dateText(day)); // SQDate
        params_.emplace_back(random_.percent(60) ? std::string("公出") : std::string(random_.pick(words::kUseKinds)));
        params_.emplace_back(car ? car->plate : std::string());
        params_.emplace_back(car ? car->driver : std::string());
        params_.emplace_back(person.department);
        params_.emplace_back(person.name);
        params_.emplace_back(std::string(random_.pick(words::kMatters)));
        tripColumns(trip, false, Money());
        params_.emplace_back(approved ? "是" : "否");
        params_.emplace_back(approved ? kAdminUserName : "");
        // Approval comes on the day of the application or the next, but never after the trip day.
        params_.emplace_back(approved ? dateText(std::min(day + random_.intBetween(0, 1), tripDay)) : std::string());
        params_.emplace_back(used ? "是" : "否");
        params_.emplace_back(used ? dateText(tripDay) : std::string());
        params_.emplace_back(car ? car->fleet : std::string());
        insert("USQ",
               "INSERT INTO USQ (theDate, theNum, theDel, UName, Remark, SQDate, SQType, CarNum, DName, PName, "
               "PrName, DMemo, BName, BDate, BTime, MName, FName, FDate, FTime, BMin, FMin, BT, FT, DMin, theSH, "
               "theSHR, SHDate, theYC, YCDate, CDName) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // A passenger or freight run for a customer, with its income and costs.
    void operation(int day, const std::string& num) {
        // A car picked for an operation runs the trip through drive(), like a vehicle use.
        bool deleted = deletedOne();
        Car& car = cars_[pickCar(day)];
        Trip trip = drive(car, day, deleted);
        // A trip that ends on a later day than it starts gets a lodging cost (M_ZS).
        bool overnight = trip.end / 1440 > trip.start / 1440;
        bool freight = random_.percent(40);
        head(day, num, deleted);
        params_.emplace_back(dateText(static_cast<int>(trip.start / 1440))); // YYDate
        params_.emplace_back(freight ? "货运" : "客运");
        params_.emplace_back(car.plate);
        params_.emplace_back(driverOf(car));
        params_.emplace_back(std::string(random_.pick(words::kCustomers)));
        params_.emplace_back(freight ? std::string(random_.pick(words::kGoods)) : std::string("乘客"));
        params_.emplace_back(fen(random_.between(200, 3000) * 100)); // M_YF, income
        params_.emplace_back(std::string(random_.pick(words::kPaymentMethods)));
        // Drawn here, between MType and M_RY, though M_QT is written later; moving this draw would
        // change every later value.
        Money other = yuanOrZero(90, 10, 150);
        params_.emplace_back(fen(random_.between(50, 500) * 100)); // M_RY, fuel
        params_.emplace_back(yuanOrZero(40, 5, 200));               // M_GL
        params_.emplace_back(yuanOrZero(60, 5, 60));                // M_TC
        params_.emplace_back(other);                                // M_QT
        params_.emplace_back(other.isZero() ? std::string() : std::string(random_.pick(words::kOtherCosts)));
        tripColumns(trip, true, car.costPerKm);
        params_.emplace_back(yuanOrZero(70, 20, 50));               // M_XC, washing
        params_.emplace_back(yuanOrZero(50, 10, 150));              // M_ETC
        params_.emplace_back(yuanOrZero(95, 50, 500));              // M_WB, upkeep
        params_.emplace_back(overnight ? fen(random_.between(150, 400) * 100) : Money()); // M_ZS, lodging
        params_.emplace_back(yuanOrZero(50, 20, 100));              // M_CY, meals
        params_.emplace_back(car.fleet);
        insert("UYY",
               "INSERT INTO UYY (theDate, theNum, theDel, UName, Remark, YYDate, YYType, CarNum, DName, GName, "
               "HName, M_YF, MType, M_RY, M_GL, M_TC, M_QT, DQT, BName, BDate, BTime, BCount, MName, FName, "
               "FDate, FTime, FCount, M_CB, BMin, FMin, BT, FT, DMin, M_XC, M_ETC, M_WB, M_ZS, M_CY, CDName) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // The amount is drawn from the car's card balance only when the card can pay it in full.
    void refuel(int day, const std::string& num) {
        bool deleted = deletedOne();
        Car& car = cars_[pickCar(day)];
        // Falls back to the first fuel if none has the car's fuel name.
        const words::Fuel* fuel = &words::kFuels[0];
        for (const auto& f : words::kFuels)
            if (f.name == car.fuel)
                fuel = &f;
        // Prices drift with the seasons around their typical value.
        std::int64_t price = fuel->fenPerLitre +
                             static_cast<std::int64_t>(std::lround(45 * std::sin(day * 2 * 3.14159265 / 365)));
        // Diesel cars take 50 to 150 litres, the others 20 to 60.
        std::int64_t litres = car.diesel ? random_.between(5000, 15000) : random_.between(2000, 6000); // 1/100 l
        // Hundredths of a litre times fen is the amount in ten-thousandths.
        Money amount = Money::fromRaw(litres * price);
        Money& balance = balances_[car.card];
        // A refuel goes on the card in 85% of cases and only if the balance covers it. A deleted
        // card refuel still names the card but leaves its balance alone.
        bool byCard = random_.percent(85) && balance >= amount;
        if (byCard && !deleted)
            balance -= amount;
        head(day, num, deleted);
        params_.emplace_back(dateText(day)); // JYDate
        params_.emplace_back(car.plate);
        params_.emplace_back(driverOf(car));
        params_.emplace_back(std::string(fuel->name));
        params_.emplace_back(static_cast<long long>(car.odometer)); // CarLC
        params_.emplace_back(amount);
        params_.emplace_back(byCard ? "加油卡" : random_.percent(50) ? "现金" : "公务卡");
        // Litres stored as a Money value with two decimals, scaled like fen.
        params_.emplace_back(Money::fromRaw(litres * (Money::kScale / 100))); // M_Count, litres
        params_.emplace_back(fen(price));                                     // M_Price
        params_.emplace_back(std::string(random_.pick(words::kStations)));
        params_.emplace_back(fuel->diesel ? "柴油" : "汽油");
        params_.emplace_back(byCard ? cards_[car.card] : std::string());
        params_.emplace_back(car.fleet);
        insert("UJY",
               "INSERT INTO UJY (theDate, theNum, theDel, UName, Remark, JYDate, CarNum, DName, JYType, CarLC, "
               "M_JY, MType, M_Count, M_Price, theJYZ, theType, YNum, FName) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // FYDate lies up to two days before the entry day, but never before day 0.
    void expense(int day, const std::string& num) {
        bool deleted = deletedOne();
        Car& car = cars_[pickCar(day)];
        const auto& kind = random_.pick(words::kExpenses);
        head(day, num, deleted);
        params_.emplace_back(dateText(std::max(0, day - random_.intBetween(0, 2)))); // FYDate
        params_.emplace_back(car.plate);
        params_.emplace_back(driverOf(car));
        params_.emplace_back(std::string(kind.name));
        params_.emplace_back(fen(random_.between(kind.minYuan, kind.maxYuan) * 100));
        // Cash half of the time, otherwise card or transfer at a quarter each.
        params_.emplace_back(random_.percent(50) ? "现金" : random_.percent(50) ? "公务卡" : "转账");
        params_.emplace_back(static_cast<long long>(car.odometer)); // CarLC
        params_.emplace_back(car.fleet);
        insert("UFY",
               "INSERT INTO UFY (theDate, theNum, theDel, UName, Remark, FYDate, CarNum, DName, FYName, M_FY, "
               "MType, CarLC, FName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // A fuel card is topped up; of three cards the emptiest gets it.
    void topUp(int day, const std::string& num) {
        // Of three randomly drawn cards the one with the lowest balance is topped up; ties keep
        // the earlier one.
        bool deleted = deletedOne();
        std::size_t card = static_cast<std::size_t>(random_.between(0, static_cast<std::int64_t>(cards_.size()) - 1));
        for (int i = 0; i < 2; ++i) {
            auto other = static_cast<std::size_t>(random_.between(0, static_cast<std::int64_t>(cards_.size()) - 1));
            if (balances_[other] < balances_[card])
                card = other;
        }
        // One of the cars that use the card brings it.
        std::size_t sharing = std::max<std::size_t>(1, (cars_.size() + cards_.size() - 1 - card) / cards_.size());
        std::size_t c = card + cards_.size() * static_cast<std::size_t>(
                                                   random_.between(0, static_cast<std::int64_t>(sharing) - 1));
        const Car& car = cars_[std::min(c, cars_.size() - 1)];
        // A top-up of 100, 200, 300 or 400 yuan.
        Money amount = fen(random_.between(1, 4) * 10000);
        if (!deleted)
            balances_[card] += amount;
        head(day, num, deleted);
        params_.emplace_back(dateText(day)); // CZDate
        params_.emplace_back(car.plate);
        // Uses the car's own driver, so this takes no draw.
        params_.emplace_back(car.driver);
        params_.emplace_back(amount);
        params_.emplace_back(random_.percent(80) ? "转账" : "支票");
        params_.emplace_back(cards_[card]);
        insert("UCZ",
               "INSERT INTO UCZ (theDate, theNum, theDel, UName, Remark, CZDate, CarNum, DName, M_CZ, MType, "
               "YNum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // A repair with one to five part lines; parts and labour add up.
    void repair(int day, const std::string& num) {
        // The part lines are written before the head, since both use params_; every line carries
        // the document number, and theBH numbers the lines from 1.
        bool deleted = deletedOne();
        Car& car = cars_[pickCar(day)];
        int lines = random_.intBetween(1, 5);
        Money partsTotal;
        for (int bh = 1; bh <= lines; ++bh) {
            const Part& part = random_.pick(parts_);
            // Parts sold by the litre come in 1 to 6, all others in 1 to 4.
            int count = part.unit == "升" ? random_.intBetween(1, 6) : random_.intBetween(1, 4);
            Money sum = part.price * count;
            partsTotal += sum;
            params_.clear();
            params_.emplace_back(num);
            params_.emplace_back(part.name);
            params_.emplace_back(part.unit);
            params_.emplace_back(part.price);
            params_.emplace_back(count);
            params_.emplace_back(sum);
            params_.emplace_back("");
            params_.emplace_back(bh);
            params_.emplace_back(static_cast<long long>(part.id));
            params_.emplace_back(part.py);
            insert("UWX_List",
                   "INSERT INTO UWX_List (theNum, theName, theUnit, thePrice, theCount, theSum, Remark, theBH, "
                   "thePID, thePY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        }
        // Labour costs 50 to 800 whole yuan.
        Money labour = fen(random_.between(50, 800) * 100);
        head(day, num, deleted);
        params_.emplace_back(dateText(std::max(0, day - random_.intBetween(0, 3)))); // WXDate
        params_.emplace_back(car.plate);
        params_.emplace_back(driverOf(car));
        params_.emplace_back(static_cast<long long>(car.odometer)); // CarLC
        params_.emplace_back(partsTotal);                           // MPJ
        params_.emplace_back(labour);                               // MGS
        // The total is parts plus labour, so MHJ always equals MPJ + MGS.
        params_.emplace_back(partsTotal + labour);                  // MHJ
        params_.emplace_back(random_.percent(70) ? "转账" : random_.percent(50) ? "现金" : "公务卡");
        params_.emplace_back(lines); // CPJ
        params_.emplace_back(std::string(random_.pick(words::kRepairShops)));
        params_.emplace_back(car.fleet);
        insert("UWX",
               "INSERT INTO UWX (theDate, theNum, theDel, UName, Remark, WXDate, CarNum, DName, CarLC, MPJ, MGS, "
               "MHJ, MType, CPJ, theXLC, FName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // A fuel subsidy paid to a person (PName) of a department (DName).
    void subsidy(int day, const std::string& num) {
        // The subsidy is 200 to 1 500 yuan in steps of 10.
        bool deleted = deletedOne();
        const Person& person = random_.pick(persons_);
        head(day, num, deleted);
        params_.emplace_back(dateText(day)); // YBDate
        params_.emplace_back(person.department);
        params_.emplace_back(person.name);
        // between(20, 150) times 1000 fen gives the 200 to 1 500 yuan.
        params_.emplace_back(fen(random_.between(20, 150) * 1000));
        params_.emplace_back(random_.percent(80) ? "转账" : "现金");
        insert("UYB", "INSERT INTO UYB (theDate, theNum, theDel, UName, Remark, YBDate, DName, PName, M_YB, "
                      "MType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // The cards' balances after all refuels and top-ups.
    void storeBalances() {
        // Each card's final balance goes into SCNum and into every car row carrying that card;
        // deleted documents never moved these balances.
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            db_.execute("UPDATE SCNum SET theYE = ? WHERE theNum = ?", {balances_[i], cards_[i]});
            db_.execute("UPDATE SCar SET YYE = ? WHERE YNum = ?", {balances_[i], cards_[i]});
        }
    }

    // ------------------------------------------------------------ helpers

    void insert(std::string_view table, std::string_view sql, Params params) {
        // Replaces params_ with the given values, then writes them like the other form.
        params_ = std::move(params);
        insert(table, sql);
    }
    // Writes what head() and the builder put into params_.
    void insert(std::string_view table, std::string_view sql) {
        db_.execute(sql, params_);
        count(table);
    }
    // A straight scan suits the twenty-odd tables; a table's first row adds its entry.
    void count(std::string_view table) {
        for (auto& c : inserted_)
            if (c.table == table) {
                ++c.rows;
                return;
            }
        inserted_.push_back({std::string(table), 1});
    }

    // Grows dates_ lazily, so trips ending after the last day still get a date; the returned
    // reference stays valid only until a later call grows dates_.
    const std::string& dateText(int day) {
        while (static_cast<int>(dates_.size()) <= day)
            dates_.push_back(formatDate(addDays(firstDay_, static_cast<int>(dates_.size()))));
        return dates_[static_cast<std::size_t>(day)];
    }

    // Every thePY column of the generator is filled by this one call.
    static std::string pinyin(const std::string& name) { return ChineseToPinyin(name, kPinyinMarkUnknown, 255); }

    // Draws again until names_ accepts the name, so every person and driver has a different name.
    std::string uniqueName() {
        for (;;) {
            std::string name = random_.pick(surnames_) + random_.pick(givenNames_);
            if (random_.percent(60))
                name += random_.pick(givenNames_);
            if (names_.insert(name).second)
                return name;
        }
    }
    // An 11-digit mobile number: a 3-digit prefix and 8 random digits.
    std::string phone() {
        static constexpr std::string_view kPrefixes[] = {"130", "135", "138", "139", "150", "158", "186", "189"};
        return std::string(random_.pick(kPrefixes)) + random_.digits(8);
    }
    // An identity card number of Beijing with a valid check character.
    std::string idCard() {
        // Six area digits, then the birth date as yyyymmdd taken from formatDate at offsets 0, 5
        // and 8, then three random digits: 17 digits in all.
        static constexpr std::string_view kAreas[] = {"110101", "110102", "110105", "110106", "110108", "110112"};
        Date birth = addDays(Date{1965, 1, 1}, random_.intBetween(0, 35 * 365));
        std::string id = std::string(random_.pick(kAreas)) + formatDate(birth).substr(0, 4) +
                         formatDate(birth).substr(5, 2) + formatDate(birth).substr(8, 2) + random_.digits(3);
        // Each of the 17 digits is multiplied by its weight and the products are added up.
        static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (std::size_t i = 0; i < 17; ++i)
            sum += (id[i] - '0') * kWeights[i];
        // sum % 11 picks the check character from the 11-character string.
        id += "10X98765432"[sum % 11];
        return id;
    }
    std::string address() {
        return "北京市" + std::string(random_.pick(words::kDistricts)) + std::string(random_.pick(words::kStreets)) +
               std::to_string(random_.between(1, 300)) + "号";
    }
    // Two plate letters followed by eight digits.
    std::string engineNumber() {
        std::string s;
        for (int i = 0; i < 2; ++i)
            s += words::kPlateLetters[static_cast<std::size_t>(random_.between(0, words::kPlateLetters.size() - 1))];
        return s + random_.digits(8);
    }
    // A fixed three-character start and 14 random characters make 17 in all.
    std::string vin() {
        std::string s = "LFV";
        for (int i = 0; i < 14; ++i)
            s += words::kVinLetters[static_cast<std::size_t>(random_.between(0, words::kVinLetters.size() - 1))];
        return s;
    }

    // Held by reference, so the database must outlive the generator.
    Database& db_;
    BookSize size_;
    Random random_;
    Date lastDay_;
    Date firstDay_;
    int days_ = 0;
    std::ostream* progress_;
    // The one row buffer that head(), tripColumns() and the builders fill and insert() writes.
    Params params_;
    std::vector<RowCount> inserted_;
    std::vector<std::string> dates_;
    std::vector<std::string> yymmdd_;
    std::vector<std::string> surnames_, givenNames_;
    // Shared by persons and drivers for uniqueName.
    std::unordered_set<std::string> names_;
    std::vector<std::string> departments_, drivers_, fleets_, cards_;
    // Kept in step with cards_ by index; refuels lower it and top-ups raise it.
    std::vector<Money> balances_;
    std::vector<Person> persons_;
    std::vector<Part> parts_;
    std::vector<Car> cars_;
    std::vector<int> carWeights_;
    // Built only after the last car is added, so pickCar always sees every car.
    std::vector<std::int64_t> carCumulative_;
};

} // namespace detail

// Creates the book of the home folder (which must not have one yet) and fills
// it; the documents end on lastDay. Progress lines go to `progress` if given.
inline GeneratedBook generateBook(const std::filesystem::path& homeDir, BookScale scale, std::uint64_t seed,
                                  const Date& lastDay, std::ostream* progress = nullptr) {
    using Clock = std::chrono::steady_clock;
    // The book file comes from the home folder, and an existing book there makes this throw rather
    // than write into it.
    HomeFolder home(homeDir);
    const auto file = home.databaseFile();
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw DbError("数据库文件已存在：" + file.string());
    const Settings settings = Settings::load(home.settingsFile());

    GeneratedBook result;
    result.file = file;
    result.lastDay = lastDay;
    auto started = Clock::now();
    // The book is created and opened with the password from the folder's settings.
    createBook(file, settings.databasePassword);
    Database db = Database::open(file, settings.databasePassword);
    // A bigger page cache while loading keeps the indexes' pages at hand.
    db.executeScript("PRAGMA cache_size = -262144");
    // Generation starts only after the page cache size is set.
    detail::BookGenerator generator(db, bookSize(scale), seed, lastDay, progress);
    result.firstDay = generator.firstDay();
    {
        // All rows go in under one transaction and one commit; loadSeconds covers creating the
        // book, the rows and the commit.
        Transaction tx(db);
        generator.run();
        tx.commit();
    }
    auto loaded = Clock::now();
    if (progress)
        *progress << "  rows stored, refreshing the planner's statistics" << std::endl;
    // Statistics are refreshed after the commit and timed on their own.
    db.analyze();
    auto analyzed = Clock::now();
    result.inserted = generator.inserted();
    result.loadSeconds = std::chrono::duration<double>(loaded - started).count();
    result.analyzeSeconds = std::chrono::duration<double>(analyzed - loaded).count();
    // The size is read after analyze, so it includes what analyze wrote.
    result.fileBytes = std::filesystem::file_size(file);
    return result;
}

// A temporary home folder removed at the end.
class TempHome {
public:
    // The process id and a random_device value keep two homes of one process apart.
    TempHome() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("korvane-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempHome() {
        std::error_code ec;
        // Errors while deleting are ignored, so the destructor never throws.
        std::filesystem::remove_all(path_, ec);
    }
    // Not copyable, so the same folder is never deleted by two owners.
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace korvane::bench
