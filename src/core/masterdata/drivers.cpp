/*
 * Defines the driver register as a RosterDef that is built once: table SDri, seven columns with
 * their captions, field kinds, lengths and layout, a required name that must also be unique on its
 * own, and ordering by name then ID for both the editor and the query. The query kind is derived
 * from that same definition, so a column changed here changes the query as well.
 */
#include "core/masterdata/drivers.h"
#include "core/db/textrules.h"

namespace korvane {

namespace {

RosterDef buildDrivers() {
    RosterDef d;
    d.table = "SDri";
    d.editorClass = "TfrmDri";
    d.editorCaption = "驾驶员管理";
    d.detailsCaption = "驾驶员信息";
    // column, caption, field, length, list width, details line, sheet width, kept as text
    d.columns = {{"DName", "姓名", RosterField::Text, 20, 0, 0, 10, false},
                 {"theJob", "职务", RosterField::Text, 20, 100, 0, 10, false},
                 {"thePhone", "联系方式", RosterField::Text, 50, 160, 0, 20, true},
                 {"theIDCard", "身份证号", RosterField::Text, 18, 0, 1, 20, true},
                 {"theAddress", "住址", RosterField::Text, 50, 160, 1, 20, false},
                 // The licence reminder compares it as 'yyyy-MM-dd' text.
                 {"theDQ", "驾照到期", RosterField::Date, 10, 0, 2, 10, true},
                 {"Remark", "备注", RosterField::Memo, 50, 240, 2, 20, false}};
    d.nameColumn = "DName";
    // A blank name is refused with this message before anything is stored.
    d.required = {{"DName", "姓名 不能为空！请重新录入！"}};
    d.duplicateKey = {"DName"};
    d.duplicateMessage = "姓名 添加重复！";
    // Adding ID after the name keeps the order stable among drivers who share a name.
    d.editorOrder = orderByName("DName") + ", ID";
    d.queryOrder = orderByName("DName") + ", ID";
    d.countCaption = "驾驶员数量：";
    d.sheetTitle = "驾驶员信息";
    d.numberCentred = true;
    return d;
}

} // namespace

const RosterDef& driverRoster() {
    static const RosterDef def = buildDrivers();
    return def;
}

const DocKind& driverQueryKind() {
    // Derived from the finished driver roster, with an empty second argument.
    static const DocKind kind = rosterQueryKind(driverRoster(), {});
    return kind;
}

} // namespace korvane
