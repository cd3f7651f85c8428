/*
 * Adds, changes and deletes rows of lookup tables on behalf of named procedures. The small
 * dictionaries share one routine driven by a list of descriptions, while the address tree and the
 * pairing of departments with registration classes have routines of their own, since they check
 * parents or pairs. Registration ties each procedure name to its parameters and handler. A handler
 * reads a mode (1 adds, 2 changes, 3 deletes), runs its checks, each of which refuses and returns,
 * and then makes a single write. An added row gets the highest existing key plus one, whatever key
 * the caller sent.
 */
#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/ReceiptBooks.h"

#include <vector>

namespace his::server {

namespace {

// One small dictionary: its table, key and name, the other columns with their parameters, what
// refers to its rows and the parameters in the order the editor passes them.
struct SmallDictionary {
    const char* procedure;
    const char* table;
    // Table and column names are pasted into the SQL text, because a placeholder can stand for a
    // value but not for an identifier. They must therefore stay constants from this list, while
    // caller input is bound.
    const char* key;
    const char* keyParam;
    const char* name;
    const char* nameParam;
    const char* kind;   // the row's kind in the messages
    // Pairs of column and parameter. The two names can differ: BM_ZKMC00 fills PYSM00 from
    // AS_PY0000.
    std::vector<std::pair<const char*, const char*>> columns;
    // Pairs of a referring table and its column that holds this key. A row found in one of them
    // blocks the delete.
    std::vector<std::pair<const char*, const char*>> uses;
    // Includes the two message outputs, which registration tells apart from the inputs by name.
    std::vector<const char*> params;
    // True when the key column holds text although the key parameter arrives as a number. It
    // changes how the key is bound, how the next key is found and how use is checked.
    bool textKey = false;
};

const std::vector<SmallDictionary>& smallDictionaries()
{
    // Static because the registered handlers keep references to these entries and run long after
    // registration has returned.
    static const std::vector<SmallDictionary> all{
        {"SP_SF_BRJFLB_EDIT00", "BM_BRJFLB", "JFLBID", "AD_JFLBID", "JFLBMC", "AS_JFLBMC", "交费类别",
         {{"SYBZ00", "AS_SYBZ00"}, {"SFMZ00", "AS_SFMZ00"}, {"PY0000", "AS_PY0000"}, {"WB0000", "AS_WB0000"}},
         {{"SF_BRZHXX", "JFLBID"}, {"SF_BRFY00", "JFLBID"}, {"SF_BRJFB0", "JFLBID"}, {"SF_JZB000", "JFLBID"}},
         {"AD_JFLBID", "AS_JFLBMC", "AS_SYBZ00", "AS_SFMZ00", "AS_PY0000", "AS_WB0000", "AS_YHMSG0", "AS_SYSMSG", "AS_CZBZ00"}},
        {"SP_SF_BRFBB0_EDIT00", "BM_BRFBB0", "FBBH00", "AD_FBBH00", "FBMC00", "AS_FBMC00", "费别",
         {{"SFDYFP", "AS_SFDYFP"}, {"PY0000", "AS_PY0000"}, {"WB0000", "AS_WB0000"}},
         {{"BM_BRXXB0", "FBBH00"}, {"SF_JZB000", "FBBH00"}, {"IC_YBBRLB", "FBBH00"}, {"BM_YBSFDY", "FBBH00"}},
         {"AD_FBBH00", "AS_FBMC00", "AS_SFDYFP", "AS_PY0000", "AS_WB0000", "AS_YHMSG0", "AS_SYSMSG", "AS_CZBZ00"}},
        {"SP_SF_BRZFFS_EDIT00", "BM_BRZFFS", "ZFFSBH", "AD_ZFFSBH", "ZFFSMC", "AS_ZFFSMC", "支付方式",
         {{"SFDYFP", "AS_SFDYFP"}, {"PY0000", "AS_PY0000"}, {"WB0000", "AS_WB0000"}},
         {{"SF_BRZFMX", "ZFFSBH"}, {"SF_BRJFB0", "ZFFS00"}},
         {"AD_ZFFSBH", "AS_ZFFSMC", "AS_SFDYFP", "AS_PY0000", "AS_WB0000", "AS_YHMSG0", "AS_SYSMSG", "AS_CZBZ00"}},
        {"SP_SF_BRZTB0_EDIT00", "BM_BRZTB0", "ZTBH00", "AD_ZTBH00", "ZTMC00", "AS_ZTMC00", "职退",
         {{"PY0000", "AS_PY0000"}, {"WB0000", "AS_WB0000"}},
         {{"BM_GYZTWH", "ZTBH00"}},
         {"AD_ZTBH00", "AS_ZTMC00", "AS_PY0000", "AS_WB0000", "AS_YHMSG0", "AS_SYSMSG", "AS_CZBZ00"}},
        {"SP_SF_PJLXB0_EDIT00", "BM_PJLXB0", "PLBH00", "AD_PLBH00", "PLMC00", "AS_PLMC00", "票据类型",
         {{"PY0000", "AS_PY0000"}, {"WB0000", "AS_WB0000"}},
         {},
         {"AD_PLBH00", "AS_PLMC00", "AS_PY0000", "AS_WB0000", "AS_YHMSG0", "AS_SYSMSG", "AS_CZBZ00"},
         true},
        {"SP_SF_ZKMC00_EDIT00", "BM_ZKMC00", "ZKBM00", "AD_ZKBM00", "ZKMC00", "AS_ZKMC00", "专科",
         {{"PYSM00", "AS_PY0000"}, {"WBSM00", "AS_WB0000"}},
         {},
         {"AD_ZKBM00", "AS_ZKMC00", "AS_PY0000", "AS_WB0000", "AS_CZBZ00", "AS_YHMSG0", "AS_SYSMSG"}},
    };
    return all;
}

QString dictText(const char* s)
{
    // Suits the ASCII identifiers of the list. The Chinese text in kind would come out garbled
    // here, so it is decoded as UTF-8 instead.
    return QString::fromLatin1(s);
}

// Tells whether a delete must be refused. With a numeric key it probes the tables in uses one by
// one and stops at the first hit; an empty list answers false.
bool dictRowInUse(db::Connection& db, const SmallDictionary& d, const QString& key)
{
    // A text key is looked up by the receipt books' own check, and the entry's uses list is not
    // read.
    if (d.textKey)
        return tables::ReceiptBooks::typeInUse(db, key);
    for (const auto& [table, column] : d.uses)
        if (!db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :key LIMIT 1").arg(dictText(table), dictText(column)),
                      {{QStringLiteral("key"), key.toLongLong()}})
                 .empty())
            return true;
    return false;
}

// Serves every entry of the list. The checks run in a fixed order, mode, name, existence,
// duplicate, then use, so the caller gets the first refusal that applies and nothing has been
// written by then.
void editSmallDictionary(db::ProcCall& call, const SmallDictionary& d)
{
    db::Connection& db = call.db();
    const QString mode = call.str(QStringLiteral("AS_CZBZ00")).trimmed();
    const QString name = call.str(dictText(d.nameParam)).trimmed();
    const QString kind = QString::fromUtf8(d.kind);
    const QString table = dictText(d.table);
    const QString keyColumn = dictText(d.key);
    const QString nameColumn = dictText(d.name);
    const qint64 keyNumber = call.integer(dictText(d.keyParam));
    // Bound in the column's own type: key 7 becomes the text "7" for a text key and stays the
    // number 7 otherwise.
    const db::Value key = d.textKey ? db::Value(QString::number(keyNumber)) : db::Value(keyNumber);
    const QString where = QStringLiteral("%1=%2 CZBZ00=%3").arg(keyColumn).arg(keyNumber).arg(mode);
    auto exists = [&] {
        return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :key").arg(table, keyColumn), {{QStringLiteral("key"), key}})
                    .empty();
    };
    // Looks for another row with the same name. The stored name is trimmed in the query because
    // the incoming one already is, so padding does not hide a match. A change must exclude its own
    // row, or saving it with the name unchanged would be refused as a duplicate.
    auto duplicate = [&](bool excludeKey) {
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE TRIM(%2) = :name").arg(table, nameColumn) +
                            (excludeKey ? QStringLiteral(" AND %1 <> :key").arg(keyColumn) : QString());
        db::Params p{{QStringLiteral("name"), name}};
        if (excludeKey)
            p.push_back({QStringLiteral("key"), key});
        return !db.query(sql, p).empty();
    };
    if (mode != u"1" && mode != u"2" && mode != u"3")
        return call.refuse(QStringLiteral("操作标志[%1]不正确!").arg(mode), where);
    // A delete needs just the key, so it skips both name checks.
    if (mode != u"3" && name.isEmpty())
        return call.refuse(kind + QStringLiteral("名称不能为空!"), where);
    // The mode is tested first, so an add never looks up the key it was sent.
    if (mode != u"1" && !exists())
        return call.refuse(QStringLiteral("要操作的%1不存在,请刷新后重试!").arg(kind), where);
    if (mode != u"3" && duplicate(mode == u"2"))
        return call.refuse(QStringLiteral("%1[%2]已经存在,不能重复!").arg(kind, name), where);
    if (mode == u"3") {
        if (dictRowInUse(db, d, key.toString()))
            return call.refuse(QStringLiteral("该%1已经被使用,不能删除!").arg(kind), where);
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(table, keyColumn), {{QStringLiteral("key"), key}});
        return;
    }
    // From here on the mode is 1 or 2. Both statements are built from one pass over the columns,
    // and the add uses columns and marks while the change uses sets.
    db::Params values{{QStringLiteral("name"), name}};
    QStringList columns{nameColumn}, marks{QStringLiteral(":name")}, sets{nameColumn + QStringLiteral(" = :name")};
    int n = 0;
    // Placeholders are numbered by position. For BM_BRZTB0 the change reads ZTMC00 = :name, PY0000
    // = :v0, WB0000 = :v1. Columns and marks must grow in step, or the insert would put values
    // into the wrong columns.
    for (const auto& [column, param] : d.columns) {
        const QString mark = QStringLiteral("v%1").arg(n++);
        values.push_back({mark, call.str(dictText(param)).trimmed()});
        columns << dictText(column);
        marks << QLatin1Char(':') + mark;
        sets << dictText(column) + QStringLiteral(" = :") + mark;
    }
    // The key is bound for the WHERE clause and is missing from the SET list, so a change cannot
    // renumber a row.
    if (mode == u"2") {
        values.push_back({QStringLiteral("key"), key});
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key").arg(table, sets.join(QStringLiteral(", ")), keyColumn), values);
        return;
    }
    // Text sorts "9" above "10", so the plain maximum of those two keys would give 10 again. Cast
    // to integers, the maximum is 10 and the next key is 11.
    const QString cast = d.textKey ? QStringLiteral("CAST(%1 AS INTEGER)").arg(keyColumn) : keyColumn;
    // An empty table has a null maximum, which COALESCE turns into 0, so its first key is 1.
    const qint64 next = db.queryValue(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(cast, table)).toInt();
    values.push_back({QStringLiteral("key"), d.textKey ? db::Value(QString::number(next)) : db::Value(next)});
    columns << keyColumn;
    marks << QStringLiteral(":key");
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
}

// SP_BM_BRXXZD_EDIT00: the address tree. A parent must be an entry of the level above (none for
// a province); a name is unique under its parent; an entry with entries below stays.
void editAddress(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString mode = call.str(QStringLiteral("AS_CZBZ00")).trimmed();
    const qint64 key = call.integer(QStringLiteral("AD_ZTBH00"));
    const qint64 level = call.integer(QStringLiteral("AS_ZDLB00"));
    const qint64 parent = call.integer(QStringLiteral("AS_FJDID0"));
    const QString name = call.str(QStringLiteral("AS_ZTMC00")).trimmed();
    const QString where = QStringLiteral("XXZDID=%1 CZBZ00=%2").arg(key).arg(mode);
    const db::Params byKey{{QStringLiteral("key"), key}};
    if (mode != u"1" && mode != u"2" && mode != u"3")
        return call.refuse(QStringLiteral("操作标志[%1]不正确!").arg(mode), where);
    if (mode != u"1" && db.query(QStringLiteral("SELECT 1 FROM BM_BRXXZD WHERE XXZDID = :key"), byKey).empty())
        return call.refuse(QStringLiteral("要操作的地址不存在,请刷新后重试!"), where);
    // Handled before the name, level and parent checks, so a delete needs no more than the key and
    // mode.
    if (mode == u"3") {
        // Removing an entry that others name as their parent would leave those without one.
        if (!db.query(QStringLiteral("SELECT 1 FROM BM_BRXXZD WHERE FJDID0 = :key LIMIT 1"), byKey).empty())
            return call.refuse(QStringLiteral("该地址下还有下级地址,不能删除!"), where);
        db.exec(QStringLiteral("DELETE FROM BM_BRXXZD WHERE XXZDID = :key"), byKey);
        return;
    }
    if (name.isEmpty())
        return call.refuse(QStringLiteral("地址名称不能为空!"), where);
    if (level < 1 || level > 4)
        return call.refuse(QStringLiteral("地址类型不正确!"), where);
    // Level 1 must come with parent 0. Below that, the parent must exist exactly one level up: an
    // entry of level 3 with parent 12 needs a row with XXZDID 12 and ZDLB00 "2". The level is
    // bound as text here and in the statements below.
    if (level == 1 ? parent != 0
                   : db.query(QStringLiteral("SELECT 1 FROM BM_BRXXZD WHERE XXZDID = :p AND ZDLB00 = :l"),
                              {{QStringLiteral("p"), parent}, {QStringLiteral("l"), QString::number(level - 1)}})
                         .empty())
        return call.refuse(QStringLiteral("请选择上一级的所属地方!"), where);
    // The same name may occur under different parents. COALESCE lets a top entry stored with a
    // null parent match parent 0. An add passes -1 as the key to exclude, since it has no row of
    // its own yet.
    if (!db.query(QStringLiteral("SELECT 1 FROM BM_BRXXZD WHERE TRIM(MC0000) = :name AND COALESCE(FJDID0, 0) = :p "
                                 "AND ZDLB00 = :l AND XXZDID <> :key"),
                  {{QStringLiteral("name"), name}, {QStringLiteral("p"), parent}, {QStringLiteral("l"), QString::number(level)},
                   {QStringLiteral("key"), mode == u"1" ? qint64(-1) : key}})
             .empty())
        return call.refuse(QStringLiteral("地址[%1]已经存在,不能重复!").arg(name), where);
    // One set of values serves both statements. Only an exact "0" in AS_SFMRZ0 is stored as "0";
    // an empty or other value becomes "1".
    const db::Params values{{QStringLiteral("name"), name},
                            {QStringLiteral("py"), call.str(QStringLiteral("AS_PY0000")).trimmed()},
                            {QStringLiteral("wb"), call.str(QStringLiteral("AS_WB0000")).trimmed()},
                            {QStringLiteral("l"), QString::number(level)},
                            {QStringLiteral("p"), parent},
                            {QStringLiteral("d"), call.str(QStringLiteral("AS_SFMRZ0")).trimmed() == u"0" ? QStringLiteral("0") : QStringLiteral("1")},
                            {QStringLiteral("key"), mode == u"1" ? db.queryValue(QStringLiteral("SELECT COALESCE(MAX(XXZDID), 0) + 1 FROM BM_BRXXZD")).toInt()
                                                                  : key}};
    // A new entry starts with SFYX00 set to 'Y'. A change leaves that column as it was.
    db.exec(mode == u"1" ? QStringLiteral("INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, ZDLB00, FJDID0, SFMRZ0, SFYX00) "
                                          "VALUES (:key, :name, :py, :wb, :l, :p, :d, 'Y')")
                         : QStringLiteral("UPDATE BM_BRXXZD SET MC0000 = :name, PY0000 = :py, WB0000 = :wb, ZDLB00 = :l, FJDID0 = :p, "
                                          "SFMRZ0 = :d WHERE XXZDID = :key"),
            values);
}

// SP_SF_KSGHDY_EDIT00: the registration classes a department offers, one row per pair.
void editDepartmentClass(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString mode = call.str(QStringLiteral("AS_CZBZ00")).trimmed();
    const qint64 key = call.integer(QStringLiteral("AD_KSGHID"));
    const qint64 dept = call.integer(QStringLiteral("AD_BMBH00"));
    const qint64 cls = call.integer(QStringLiteral("AD_LBBH00"));
    const QString where = QStringLiteral("KSGHID=%1 BMBH00=%2 LBBH00=%3 CZBZ00=%4").arg(key).arg(dept).arg(cls).arg(mode);
    if (mode != u"1" && mode != u"2" && mode != u"3")
        return call.refuse(QStringLiteral("操作标志[%1]不正确!").arg(mode), where);
    // Bound by the existence check and by the delete, which needs neither the department nor the
    // class.
    const db::Params byKey{{QStringLiteral("key"), key}};
    if (mode != u"1" && db.query(QStringLiteral("SELECT 1 FROM BM_KSGHDY WHERE KSGHID = :key"), byKey).empty())
        return call.refuse(QStringLiteral("要操作的科室挂号类别不存在,请刷新后重试!"), where);
    if (mode == u"3") {
        db.exec(QStringLiteral("DELETE FROM BM_KSGHDY WHERE KSGHID = :key"), byKey);
        return;
    }
    // Department and class must both exist before the pair is compared, so an unknown number gets
    // its own message.
    if (db.query(QStringLiteral("SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = :d"), {{QStringLiteral("d"), dept}}).empty())
        return call.refuse(QStringLiteral("科室不存在,请从列表中选择科室!"), where);
    if (db.query(QStringLiteral("SELECT 1 FROM BM_GHLBB0 WHERE LBBH00 = :c"), {{QStringLiteral("c"), cls}}).empty())
        return call.refuse(QStringLiteral("挂号类别不存在!"), where);
    // KSGHID identifies the row, but the pair must be unique too. A change excludes its own row,
    // so it can be saved with the same pair; an add excludes -1 instead.
    if (!db.query(QStringLiteral("SELECT 1 FROM BM_KSGHDY WHERE BMBH00 = :d AND LBBH00 = :c AND KSGHID <> :key"),
                  {{QStringLiteral("d"), dept}, {QStringLiteral("c"), cls}, {QStringLiteral("key"), mode == u"1" ? qint64(-1) : key}})
             .empty())
        return call.refuse(QStringLiteral("该科室已经对应了这个挂号类别,不能重复!"), where);
    // Both names are stored as the caller sent them, not read from the tables checked above. The
    // last flag is "Y" on an exact match and "N" for anything else, including empty.
    const db::Params values{
        {QStringLiteral("key"), mode == u"1" ? db.queryValue(QStringLiteral("SELECT COALESCE(MAX(KSGHID), 0) + 1 FROM BM_KSGHDY")).toInt() : key},
        {QStringLiteral("d"), dept},
        {QStringLiteral("dn"), call.str(QStringLiteral("AS_BMMC00")).trimmed()},
        {QStringLiteral("c"), cls},
        {QStringLiteral("cn"), call.str(QStringLiteral("AS_LBMC00")).trimmed()},
        {QStringLiteral("own"), call.str(QStringLiteral("as_BKSZY0")).trimmed() == u"Y" ? QStringLiteral("Y") : QStringLiteral("N")}};
    db.exec(mode == u"1" ? QStringLiteral("INSERT INTO BM_KSGHDY (KSGHID, BMBH00, BMMC00, LBBH00, LBMC00, BKSZY0) "
                                          "VALUES (:key, :d, :dn, :c, :cn, :own)")
                         : QStringLiteral("UPDATE BM_KSGHDY SET BMBH00 = :d, BMMC00 = :dn, LBBH00 = :c, LBMC00 = :cn, BKSZY0 = :own "
                                          "WHERE KSGHID = :key"),
            values);
}

} // namespace

void registerDictionaryProcedures(Registry& r)
{
    for (const SmallDictionary& d : smallDictionaries()) {
        std::vector<db::ProcParam> params;
        for (const char* p : d.params) {
            const QString name = dictText(p);
            // The direction comes from the name, not the position, because the messages do not sit
            // in the same place in each list: BM_ZKMC00 has the mode before them, the others
            // after.
            const bool out = name.compare(u"AS_YHMSG0", Qt::CaseInsensitive) == 0 || name.compare(u"AS_SYSMSG", Qt::CaseInsensitive) == 0;
            params.push_back({name, out ? db::ParamDir::Out : db::ParamDir::In, {}});
        }
        // Capturing by reference is sound because d refers to an element of the static list, not
        // to a copy made for the loop.
        r.procedure({dictText(d.procedure), params, [&d](db::ProcCall& call) { editSmallDictionary(call, d); }});
    }
    std::vector<db::ProcParam> address;
    for (const char* p : {"AD_ZTBH00", "AS_ZDLB00", "AS_ZTMC00", "AS_PY0000", "AS_WB0000", "AS_FJDID0", "AS_SFMRZ0", "AS_CZBZ00"})
        address.push_back({dictText(p), db::ParamDir::In, {}});
    address.push_back({QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}});
    address.push_back({QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}});
    r.procedure({QStringLiteral("SP_BM_BRXXZD_EDIT00"), address, editAddress});
    std::vector<db::ProcParam> mapping;
    for (const char* p : {"AD_KSGHID", "AD_BMBH00", "AS_BMMC00", "AD_LBBH00", "AS_LBMC00", "AS_CZBZ00"})
        mapping.push_back({dictText(p), db::ParamDir::In, {}});
    mapping.push_back({QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}});
    mapping.push_back({QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}});
    // This input follows the two message outputs, so it is added on its own after them rather than
    // in the loop above.
    mapping.push_back({QStringLiteral("as_BKSZY0"), db::ParamDir::In, {}});
    r.procedure({QStringLiteral("SP_SF_KSGHDY_EDIT00"), mapping, editDepartmentClass});
}

} // namespace his::server
