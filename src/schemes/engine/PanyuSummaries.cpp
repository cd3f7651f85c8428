/*
 * Makes fee summaries at the insurance centre, keeps their rows in the hospital's tables and
 * prepares the texts and the sheet printed from them. One policy per kind carries the tables,
 * function numbers, grids and messages, and PanyuSummaryBook works by it. newSummary and
 * fetchAgain both pass through fetch, which asks the centre, and storeRows, which binds each reply
 * row with bindReplyRow inside the caller's save. The bridge must be prepared before it is called.
 * The stored rows then feed the listings, the export texts and, for the residents' chronic
 * diseases, declarationSheet.
 */
#include "PanyuSummaries.h"

#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/core/Text.h"

#include <QRegularExpression>
#include <map>
#include <stdexcept>

namespace his::schemes {

namespace {

// These lists are both the INSERT's columns and the reply names bindReplyRow accepts. A column the
// centre sends that is not listed is refused, and so is a listed one that is neither sent nor
// given a fixed value.
const QStringList ResidentDeclarationColumns = {S("YYBH"),     S("JJYWH"), S("JZLB"),     S("HZRQ"),     S("BZDM"),
                                                S("RYLB"),     S("RC"),    S("YLFYZE"),   S("ZFEIZE"),   S("JRJSFYZJE"),
                                                S("QFJE"),     S("JBYLFDZF"), S("JBYLTCZF"), S("SQBFJE"), S("BZ")};
const QStringList ResidentDetailColumns = {S("JJYWH"),  S("JZLB"),   S("XH"),        S("ZGXM"),       S("GMSFHM"),
                                           S("YBKH"),   S("RYLB"),   S("BZMC"),      S("JZJLH"),      S("JZRQ"),
                                           S("ZD"),     S("YLFYZE"), S("ZFEIJE"),    S("JRJSFYZJE"),  S("QFJE"),
                                           S("JBYLFDZFJE"), S("JBYLTCZFJE"), S("SQBFJE"), S("BZ")};
const QStringList CheckDeclarationColumns = {S("JJYWH"), S("YYBH"),     S("ZGLB"),     S("ZYRC"), S("ZYRS"), S("ZYCR"),
                                             S("YLFYZE"), S("ZFJE"),    S("QFJE"),     S("JBYLFDZF"), S("JBYLTCZF"),
                                             S("DBRS"),  S("DBRC"),     S("BCYLFDZF"), S("BCYLTCZF"), S("SQJJBFJE")};
const QStringList CheckDetailColumns = {S("JJYWH"), S("XH"),   S("ZGXM"),     S("SFZHM"),    S("ZGLB"), S("JZJLH"),
                                        S("CYZD"),  S("BZDM"), S("YLFZE"),    S("ZFJE"),     S("QFJE"), S("JBYLFDZF"),
                                        S("JBYLTCZF"), S("BCYLFDZF"), S("BCYLTCZF"), S("TCJZJE")};
// Columns stored as amounts or counts: what the centre sends for them must be a plain number.
const QStringList MoneyColumns = {S("YLFYZE"),   S("ZFEIZE"),   S("JRJSFYZJE"),  S("QFJE"),       S("JBYLFDZF"),
                                  S("JBYLTCZF"), S("SQBFJE"),   S("ZFEIJE"),     S("JBYLFDZFJE"), S("JBYLTCZFJE"),
                                  S("ZFJE"),     S("BCYLFDZF"), S("BCYLTCZF"),   S("SQJJBFJE"),   S("YLFZE"),
                                  S("TCJZJE")};
// Whole numbers of at most nine digits. A name listed here must not stand in MoneyColumns too,
// since bindReplyRow looks there first.
const QStringList CountColumns = {S("RC"), S("XH"), S("ZYRC"), S("ZYRS"), S("ZYCR"), S("DBRS"), S("DBRC")};

// Titles are decoded as UTF-8 because they hold Chinese, field names as Latin-1. An empty field
// name, as under 超报销限额自付金额, stays in the grid as a column with a title and no field.
std::vector<SummaryColumn> grid(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    std::vector<SummaryColumn> out;
    for (const auto& [title, field] : columns)
        out.push_back({QString::fromUtf8(title), QString::fromLatin1(field)});
    return out;
}

PanyuSummaryPolicy chronicPolicy()
{
    // Filled by position, so an entry added or moved here must follow the order of the struct's
    // fields. The other two policies descend from copies of this one, and a change here reaches
    // them wherever they do not set the field themselves.
    PanyuSummaryPolicy p{PanyuSummaryKind::ResidentsChronic,
                         S("番禺居民(门慢)项目费用汇总信息"),
                         S("医疗费用申报表"),
                         S("重新取得限额项目费用汇总及明细信息"),
                         S("重新生成门慢项目费用汇总信息成功!"),
                         true,
                         S("12"),
                         S("SF_PYJMYJ"),
                         S("SF_MMXMHZ"),
                         S("SF_MMXMMX"),
                         ResidentDeclarationColumns,
                         ResidentDetailColumns,
                         37,
                         38,
                         {S("2302")},
                         {S("2303")},
                         S("门慢项目费用汇总信息取汇总信息时出错"),
                         S("生成医疗费用申报表（门慢）时出错："),
                         S("门慢项目费用汇总信息取明细时出错"),
                         S("生成医疗费用明细表（门慢）时出错："),
                         S("广州市番禺区医疗保险定点医疗机构医疗费月结算申报表（门诊指定慢性病）(城居医保)"),
                         S("广州市番禺区医疗保险定点医疗机构医疗费用明细表(门诊指定慢性病）(城居医保)"),
                         grid({{"病种代码", "BZDMMC"}, {"人员类别", "RYLBMC"}, {"人次", "RC0000"}, {"医疗费用总金额", "YLFYZE"},
                               {"自费金额", "ZFEIZE"}, {"统筹记帐金额", "TCJZJE"}}),
                         grid({{"序号", "XH"}, {"姓名", "ZGXM"}, {"身份证号码", "GMSFHM"}, {"参保人员类别", "RYLBMC"},
                               {"病种代码", "BZDMMC"}, {"就医登记号", "JZJLH"}, {"就诊时间", "JZRQ"}, {"诊      断", "ZD"},
                               {"医疗费总金额", "YLFYZE"}, {"自费金额", "ZFEIJE"}, {"统筹金记帐", "TCJZJE"}, {"备注", "JJYWH"}}),
                         {S("YLFYZE"), S("ZFEIZE"), S("TCJZJE")},
                         {S("YLFYZE"), S("ZFEIJE"), S("TCJZJE")}};
    return p;
}

PanyuSummaryPolicy specialPolicy()
{
    // Tables, column lists and the residents flag stay those of the chronic policy, so both kinds
    // share SF_PYJMYJ, SF_MMXMHZ and SF_MMXMMX and are told apart there by class code, '12' or
    // '22'.
    PanyuSummaryPolicy p = chronicPolicy();
    p.kind = PanyuSummaryKind::ResidentsSpecial;
    p.caption = S("番禺居民(门特)项目费用汇总信息");
    p.firstPage = S("医疗费用汇总表");
    p.fetchAgainCaption = S("重新生成放化疗检查项目费用汇总及明细信息");
    p.fetchAgainDone = S("重新生成门特项目费用汇总信息成功!");
    p.classCode = S("22");
    p.declarationPosition = 35;
    p.detailPosition = 36;
    p.declarationCall = {S("2202")};
    p.detailCall = {S("2203")};
    p.declarationCallFailed = S("门特项目费用汇总信息取汇总信息时出错");
    p.declarationStoreFailed = S("生成医疗费用申报表（门特）时出错：");
    p.detailCallFailed = S("门特项目费用汇总取明细时出错");
    p.detailStoreFailed = S("生成医疗费用明细表（门特）时出错：");
    p.declarationTitle = S("广州市番禺区医疗保险定点医疗机构医疗费月结算申报表（门诊特定项目）(城居医保)");
    p.detailTitle = S("广州市番禺区医疗保险定点医疗机构医疗费用明细表(门诊特定项目）(城居医保)");
    p.declarationGrid = grid({{"病种", "BZDMMC"}, {"人员类别", "RYLBMC"}, {"人次", "RC0000"}, {"医疗费用总金额", "YLFYZE"},
                              {"自费金额", "ZFEIZE"}, {"进入结算费用总金额", "JRJSFYZJE"}, {"起付标准金额", "QFJE"},
                              {"基本医疗共付段自付金额", "JBYLFDZF"}, {"基本医疗共付段统筹记帐金额", "JBYLTCZF"},
                              {"超报销限额自付金额", ""}, {"申请拨付金额", "SQBFJE"}, {"交接业务号", "JJYWH"}});
    p.detailGrid = grid({{"序号", "XH"}, {"姓名", "ZGXM"}, {"身份证号码", "SFZHM"}, {"参保人员类别", "RYLBMC"},
                         {"就诊类别", "BZMC"}, {"就诊登记号", "JZJLH"}, {"诊断", "CYZD"}, {"医疗费用总金额", "YLFYZE"},
                         {"自费金额", "ZFEIJE"}, {"进入结算费用总金额", "JRJSFYZJE"}, {"起付标准金额", "QFJE"},
                         {"基本医疗共付段自付金额", "JBYLFDZFJE"}, {"基本医疗共付段统筹记帐金额", "JBYLTCZFJE"},
                         {"超报销限额自付金额", ""}, {"申请拨付金额", "SQBFJE"}, {"交接业务号", "JJYWH"}});
    p.declarationMoney = {S("YLFYZE"), S("ZFEIZE"), S("JRJSFYZJE"), S("QFJE"), S("JBYLFDZF"), S("JBYLTCZF"), S("SQBFJE")};
    p.detailMoney = {S("YLFYZE"), S("ZFEIJE"), S("JRJSFYZJE"), S("QFJE"), S("JBYLFDZFJE"), S("JBYLTCZFJE"), S("SQBFJE")};
    return p;
}

PanyuSummaryPolicy checksPolicy()
{
    // Copied from the special policy, so classCode '22', the first page's name and
    // fetchAgainCaption are inherited from there. Setting residents to false switches the bridge,
    // the queries and the deletes to the employees' side.
    PanyuSummaryPolicy p = specialPolicy();
    p.kind = PanyuSummaryKind::EmployeeChecks;
    p.caption = S("放化疗检查项目费用汇总信息");
    p.fetchAgainDone = S("重新生成放化疗检查费用汇总信息成功!");
    p.residents = false;
    p.numbersTable = S("SF_PYJJXX");
    p.declarationTable = S("SF_FHXMHZ");
    p.detailTable = S("SF_FHXMMX");
    p.declarationColumns = CheckDeclarationColumns;
    p.detailColumns = CheckDetailColumns;
    p.declarationPosition = p.detailPosition = 62;
    p.declarationCall = {S("8410"), S("1")};
    p.detailCall = {S("8410"), S("2")};
    p.declarationCallFailed = S("限额项目费用汇总信息取汇总信息时出错");
    p.declarationStoreFailed = S("生成医疗费用申报表时出错：");
    p.detailCallFailed = S("放化疗检查费用汇总取明细时出错");
    p.detailStoreFailed = S("生成医疗费用明细表时出错：");
    p.declarationTitle = S("广州市番禺区医疗保险定点医疗机构医疗费月结申报表（门特放化疗检查）");
    p.detailTitle = S("广州市番禺区医疗保险定点医疗机构医疗费用明细表（门特放化疗检查）");
    p.declarationGrid = grid({{"医院编号", "YYBH"}, {"人员类别", "ZGLB"}, {"住院人次", "ZYRC"}, {"住院人数", "ZYRS"},
                              {"住院间隔", "ZYCR"}, {"发生医疗费总金额", "YLFYZE"}, {"自费金额", "ZFJE"},
                              {"起付标准金额", "QFJE"}, {"基本医疗共付段自付金额", "JBYLFDZF"},
                              {"基本医疗共付段统筹记帐金额", "JBYLTCZF"}, {"重大疾病补助段人数", "DBRS"},
                              {"重大疾病补助段人次", "DBRC"}, {"重大疾病补助段自付金额", "BCYLFDZF"},
                              {"重大疾病补助段统筹记帐金额", "BCYLTCZF"}, {"申请拨付金额", "SQJJBFJE"}, {"交接业务号", "JJYWH"}});
    p.detailGrid = grid({{"序号", "XH"}, {"姓名", "ZGXM"}, {"身份证号码", "SFZHM"}, {"人员类别", "ZGLB"},
                         {"就诊记录号", "JZJLH"}, {"诊断", "CYZD"}, {"病种代码", "BZDM"}, {"医疗费总金额", "YLFZE"},
                         {"自费金额", "ZFJE"}, {"起付金额", "QFJE"}, {"基本医疗费自付金额", "JBYLFDZF"},
                         {"基本医疗费统筹金记帐金额", "JBYLTCZF"}, {"重大补助金自付金额", "BCYLFDZF"},
                         {"重大补助金记帐金额", "BCYLTCZF"}, {"统筹记帐金额", "TCJZJE"}, {"交接业务号", "JJYWH"}});
    p.declarationMoney.clear();
    p.detailMoney.clear();
    return p;
}

// The column list serves twice, as names and as placeholders: columns A and B give "INSERT INTO t
// (A,B) VALUES (:A, :B)". The parameters from bindReplyRow carry the same names, one for each
// column.
QString insertSql(const QString& table, const QStringList& columns)
{
    return S("INSERT INTO %1 (%2) VALUES (:%3)").arg(table, columns.join(QLatin1Char(',')), columns.join(S(", :")));
}

QString signatureLine(const QDate& today)
{
    return S("制表日期:") + today.toString(S("yyyy-MM-dd")) + S("     复核人:          单位负责人:          ");
}

} // namespace

// The three policies are built at the first call, from the column lists above, and live until the
// program ends, so the returned reference stays good. EmployeeChecks leaves the switch by break so
// that every path returns a policy.
const PanyuSummaryPolicy& panyuSummaryPolicy(PanyuSummaryKind kind)
{
    static const PanyuSummaryPolicy chronic = chronicPolicy();
    static const PanyuSummaryPolicy special = specialPolicy();
    static const PanyuSummaryPolicy checks = checksPolicy();
    switch (kind) {
    case PanyuSummaryKind::ResidentsChronic: return chronic;
    case PanyuSummaryKind::ResidentsSpecial: return special;
    case PanyuSummaryKind::EmployeeChecks: break;
    }
    return checks;
}

// Values are laid over each other in the order fixed, reply, last: a fixed XH of 1 gives way to a
// 7 in the reply, while a JJYWH in `last` replaces whatever the reply sent. The result follows the
// order of `columns`, whose names must be upper-case because the lookup is exact. Throws DbError
// for an unknown name, a bad number or a column left without a value.
db::Params bindReplyRow(const QStringList& columns, const db::Params& fixed, const interfaces::BridgeRow& row, int count,
                        const db::Params& last, const QStringList& moneyColumns, const QStringList& countColumns)
{
    std::map<QString, db::Value> bound;
    for (const auto& [name, value] : fixed)
        bound[name.toUpper()] = value;
    static const QRegularExpression whole(S("^-?[0-9]{1,9}$"));
    // `count` caps the columns taken from a row, and a shorter row ends the loop early. The name
    // is checked before the value, so an unlisted column is refused even when it is empty.
    for (int c = 0; c < count && size_t(c) < row.size(); ++c) {
        const QString name = row[size_t(c)].name.trimmed().toUpper();
        const QString text = row[size_t(c)].value.trimmed();
        if (!columns.contains(name))
            throw db::DbError(1036, S("非法的变量名/编号: ") + name);
        // An empty text binds a null and still counts as bound, and it replaces a fixed value of
        // the same name as well.
        if (text.isEmpty()) {
            bound[name] = db::Value();
        } else if (moneyColumns.contains(name)) {
            const std::optional<Money> amount = interfaces::bridgeAmount(text);
            if (!amount)
                throw db::DbError(db::ora::InvalidNumber, S("无效数字: ") + name + S("=") + text);
            bound[name] = *amount;
        } else if (countColumns.contains(name)) {
            // Nine digits at most keep the conversion from overflowing: "12" and "-3" pass, "1.5"
            // and a ten-digit number are refused.
            if (!whole.match(text).hasMatch())
                throw db::DbError(db::ora::InvalidNumber, S("无效数字: ") + name + S("=") + text);
            bound[name] = text.toLongLong();
        } else {
            bound[name] = text;
        }
    }
    for (const auto& [name, value] : last)
        bound[name.toUpper()] = value;
    db::Params params;
    for (const QString& column : columns) {
        // Fixed names that are not in `columns` are dropped here silently. A column that no source
        // has named stops the insert instead of being stored as a null the centre did not send.
        const auto it = bound.find(column);
        if (it == bound.end())
            throw db::DbError(db::ora::NotAllVariablesBound, S("并非所有变量都已绑定: ") + column);
        params.emplace_back(column, it->second);
    }
    return params;
}

PanyuSummaryBook::PanyuSummaryBook(db::Connection& db, PanyuSummaryKind kind, qint64 operatorId)
    : m_db(db), m_policy(panyuSummaryPolicy(kind)), m_operatorId(operatorId)
{
}

// The class condition keeps the chronic and special numbers apart in their shared table. A table
// name cannot be bound, so it is set into the text from the policy, while the class code is bound.
db::ResultSet PanyuSummaryBook::numbers() const
{
    return m_db.query(S("SELECT * FROM %1 WHERE JZLB00 = :jzlb ORDER BY JJYWH DESC").arg(m_policy.numbersTable),
                      {{S("jzlb"), m_policy.classCode}});
}

// The two residents' kinds read one view by class, the special one without its LB0000 '2' rows.
// The employees' rows come straight from their own table, by number alone.
db::ResultSet PanyuSummaryBook::declarationRows(const QString& number) const
{
    switch (m_policy.kind) {
    case PanyuSummaryKind::ResidentsChronic:
        return m_db.query(S("SELECT * FROM VW_SF_MMFYHZ WHERE JJYWH = :jjywh AND JZLB00 = '12' ORDER BY LB0000, BZDM00, RYLB00"),
                          {{S("jjywh"), number}});
    case PanyuSummaryKind::ResidentsSpecial:
        return m_db.query(S("SELECT * FROM VW_SF_MMFYHZ WHERE JJYWH = :jjywh AND JZLB00 = '22' AND LB0000 <> '2' "
                            "ORDER BY LB0000, BZDM00, RYLB00"),
                          {{S("jjywh"), number}});
    case PanyuSummaryKind::EmployeeChecks: break;
    }
    return m_db.query(S("SELECT * FROM SF_FHXMHZ WHERE JJYWH = :jjywh"), {{S("jjywh"), number}});
}

db::ResultSet PanyuSummaryBook::detailRows(const QString& number) const
{
    if (m_policy.residents)
        return m_db.query(S("SELECT * FROM VW_SF_MMFYMX WHERE JJYWH = :jjywh AND JZLB = :jzlb ORDER BY XH1"),
                          {{S("jjywh"), number}, {S("jzlb"), m_policy.classCode}});
    return m_db.query(S("SELECT * FROM SF_FHXMMX WHERE JJYWH = :jjywh ORDER BY XH"), {{S("jjywh"), number}});
}

// The pattern comes first so that only eight plain digits reach the date parser; the calendar
// check then refuses "20240230", which has the right form. Today itself is allowed.
bool PanyuSummaryBook::validCutOff(const QString& text, const QDate& today)
{
    static const QRegularExpression digits(S("^[0-9]{8}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const QDate d = QDate::fromString(text, S("yyyyMMdd"));
    return d.isValid() && d <= today;
}

// Must choose by the same flag as call(), so that the bridge made ready here is the one called
// later.
bool PanyuSummaryBook::prepareBridge(Ask& ask)
{
    return m_policy.residents ? interfaces::PrepareHnBridge(ask, m_db) : interfaces::PrepareHnHisBridge(ask, m_db);
}

interfaces::BridgeReply PanyuSummaryBook::call(Ask& ask, int position, const QStringList& values)
{
    return m_policy.residents ? interfaces::CallHnBridge(ask, position, values) : interfaces::CallHnHisBridge(ask, position, values);
}

// Asks for the declaration and then the details, and writes nothing to the database, so a failed
// call leaves the stored rows as they were. The failure is told here; callers need no message of
// their own for it.
std::optional<std::pair<SummaryReply, SummaryReply>> PanyuSummaryBook::fetch(Ask& ask, const QString& number)
{
    // The number takes the place after the function number.
    const auto values = [&number](QStringList v) {
        // The policy's list must hold at least the function number: {8410, 1} becomes {8410,
        // number, 1} and {2302} becomes {2302, number}.
        v.insert(1, number);
        return v;
    };
    const interfaces::BridgeReply declaration = call(ask, m_policy.declarationPosition, values(m_policy.declarationCall));
    if (!declaration.ok()) {
        ask.tell(S("错误"), m_policy.declarationCallFailed, Icon::Critical);
        return std::nullopt;
    }
    const interfaces::BridgeReply detail = call(ask, m_policy.detailPosition, values(m_policy.detailCall));
    if (!detail.ok()) {
        ask.tell(S("错误"), m_policy.detailCallFailed, Icon::Critical);
        return std::nullopt;
    }
    // The employees' rows come in the dataset of their kind, the residents' in the first.
    const int detailDataset = m_policy.residents ? 0 : 1;
    // A dataset that is absent counts as 0 columns. No reply value is then bound, so a row fails
    // in bindReplyRow at its first column without a fixed value, while a reply without rows stores
    // nothing.
    return std::pair{SummaryReply{declaration.rows, declaration.datasetColumns.empty() ? 0 : declaration.datasetColumns[0]},
                     SummaryReply{detail.rows, int(detail.datasetColumns.size()) > detailDataset
                                                   ? detail.datasetColumns[size_t(detailDataset)]
                                                   : 0}};
}

void PanyuSummaryBook::insertNumber(db::SaveScope& save, const QString& number, const QString& cutOff)
{
    // One reading of the server's clock gives both the date and the time, so the two cannot fall
    // on different sides of midnight.
    const QDateTime now = m_db.serverNow();
    save.exec(S("INSERT INTO %1 (JJYWH, JZLB00, JJQSRQ, JJJZRQ, CZRQ00, CZSJ00, CZY000) "
                "VALUES (:jjywh, :jzlb, :qsrq, :jzrq, :czrq, :czsj, :czy)")
                  .arg(m_policy.numbersTable),
              {{S("jjywh"), number},
               {S("jzlb"), m_policy.classCode},
               {S("qsrq"), QString()},
               {S("jzrq"), cutOff},
               {S("czrq"), now.toString(S("yyyyMMdd"))},
               {S("czsj"), now.toString(S("HH:mm:ss"))},
               {S("czy"), m_operatorId}});
}

// Stops at the first row that fails with a DbError and returns its text instead of throwing. Rows
// inserted before it are still in the save, so the caller must roll back when a text comes back.
// The details are tried only after all declaration rows went in.
std::optional<QString> PanyuSummaryBook::storeRows(db::SaveScope& save, const QString& number, const SummaryReply& declaration,
                                                   const SummaryReply& detail)
{
    // The rows belong to the summary they were fetched for, whatever number the centre repeats
    // in them.
    const db::Params last = {{S("JJYWH"), number}};
    // XH is 1 unless the reply sends its own. The order of the fixed values does not matter, since
    // bindReplyRow keys them by name.
    db::Params declarationFixed, detailFixed = {{S("JJYWH"), number}, {S("XH"), 1}};
    if (m_policy.residents) {
        declarationFixed = {{S("JZLB"), m_policy.classCode}};
        detailFixed.insert(detailFixed.begin() + 1, {S("JZLB"), m_policy.classCode});
    }
    const auto insert = [&](const QString& table, const QStringList& columns, const db::Params& fixed, const SummaryReply& reply,
                            const QString& failed) -> std::optional<QString> {
        const QString sql = insertSql(table, columns);
        for (const interfaces::BridgeRow& row : reply.rows) {
            try {
                save.exec(sql, bindReplyRow(columns, fixed, row, reply.columns, last, MoneyColumns, CountColumns));
            } catch (const db::DbError& e) {
                return failed + e.text();
            }
        }
        return std::nullopt;
    };
    if (auto failed = insert(m_policy.declarationTable, m_policy.declarationColumns, declarationFixed, declaration,
                             m_policy.declarationStoreFailed))
        return failed;
    return insert(m_policy.detailTable, m_policy.detailColumns, detailFixed, detail, m_policy.detailStoreFailed);
}

void PanyuSummaryBook::deleteRows(db::SaveScope& save, const QString& number)
{
    // The residents' tables hold both classes, so the class code goes with the number. The
    // employees' column lists have no JZLB to compare.
    if (m_policy.residents) {
        for (const QString& table : {m_policy.declarationTable, m_policy.detailTable})
            save.exec(S("DELETE FROM %1 WHERE JJYWH = :jjywh AND JZLB = :jzlb").arg(table),
                      {{S("jjywh"), number}, {S("jzlb"), m_policy.classCode}});
        return;
    }
    for (const QString& table : {m_policy.declarationTable, m_policy.detailTable})
        save.exec(S("DELETE FROM %1 WHERE JJYWH = :jjywh").arg(table), {{S("jjywh"), number}});
}

// The centre makes the summary first and the hospital's tables follow. A number comes back even
// when its rows could not be fetched or stored, and fetchAgain can fill them in later. Nothing
// comes back when the bridge is not ready, the date is missing or refused, the call fails or the
// number itself cannot be saved.
std::optional<QString> PanyuSummaryBook::newSummary(Ask& ask)
{
    if (!prepareBridge(ask))
        return std::nullopt;
    const std::optional<QString> typed = ask.input(S("输入框"), S("请输入统计截止日期(yyyymmdd)"));
    const QString cutOff = typed.value_or(QString()).trimmed();
    if (cutOff.isEmpty())
        return std::nullopt;
    if (!validCutOff(cutOff, m_db.serverNow().date())) {
        ask.tell(S("输入错误"), S("统计截止日期必须是yyyymmdd格式的有效日期，且不能晚于今天！"), Icon::Question);
        return std::nullopt;
    }
    // Chronic sends {2201, 12, 3, cut-off}, special {2201, 22, 2, cut-off}, and the employees'
    // checks {2201, 2, cut-off} without a class code.
    QStringList values{S("2201")};
    if (m_policy.residents)
        values << m_policy.classCode << (m_policy.kind == PanyuSummaryKind::ResidentsChronic ? S("3") : S("2"));
    else
        values << S("2");
    values << cutOff;
    const interfaces::BridgeReply made = call(ask, SummaryFnNew, values);
    if (!made.ok()) {
        ask.tell(S("错误"), S("在进行费用汇总统计时出错"), Icon::Critical);
        return std::nullopt;
    }
    // With several JJYWH values in the reply the last one wins. The chronic number is cut to ten
    // characters before anything is fetched or saved, because it becomes the key of every stored
    // row.
    QString number;
    for (const interfaces::BridgeField& f : made.values)
        if (f.name.compare(S("JJYWH"), Qt::CaseInsensitive) == 0)
            number = f.value;
    if (m_policy.kind == PanyuSummaryKind::ResidentsChronic)
        number = number.left(10).trimmed();

    const auto numberFailed = [&ask](const db::DbError& e) {
        ask.tell(S("错误"), S("生成番禺医保交接信息时出错：") + e.text(), Icon::Critical);
        return std::nullopt;
    };
    if (const auto fetched = fetch(ask, number)) {
        try {
            db::SaveScope save(m_db);
            insertNumber(save, number, cutOff);
            const std::optional<QString> failed = storeRows(save, number, fetched->first, fetched->second);
            if (!failed) {
                save.commit();
                return number;
            }
            // The rollback takes the number's row back as well, so the save below can insert it
            // again without a duplicate. It also comes before the message, so the save does not
            // stay open while the user reads.
            save.rollback();
            ask.tell(S("错误"), *failed, Icon::Critical);
        } catch (const db::DbError& e) {
            // A failure of the number's own insert or of the commit ends here, without the second
            // attempt below; storeRows has already turned row failures into text.
            return numberFailed(e);
        }
    }
    // The centre has made the summary: its number is kept for fetching the rows again.
    try {
        db::SaveScope save(m_db);
        insertNumber(save, number, cutOff);
        save.commit();
    } catch (const db::DbError& e) {
        return numberFailed(e);
    }
    return number;
}

// Replaces the stored rows of an existing number and leaves the number's own record untouched. The
// centre is asked before anything is deleted, and the delete and the inserts share one save, so a
// failure told here keeps the old rows. A DbError from the delete or the commit goes on to the
// caller.
bool PanyuSummaryBook::fetchAgain(Ask& ask, const QString& number)
{
    if (!prepareBridge(ask))
        return false;
    const auto fetched = fetch(ask, number);
    if (!fetched)
        return false;
    db::SaveScope save(m_db);
    deleteRows(save, number);
    if (const std::optional<QString> failed = storeRows(save, number, fetched->first, fetched->second)) {
        save.rollback();
        ask.tell(S("错误"), *failed, Icon::Critical);
        return false;
    }
    save.commit();
    ask.tell(QString(), m_policy.fetchAgainDone);
    return true;
}

bool PanyuSummaryBook::cancel(Ask& ask, const QString& number)
{
    if (!prepareBridge(ask))
        return false;
    // The centre is asked first: when the call fails, the hospital's records stay, so the number
    // can still be cancelled later.
    if (!call(ask, SummaryFnCancel, {S("2204"), number}).ok())
        return false;
    // Only the local delete is repeated, each time in a new save; the cancellation is not sent to
    // the centre again. Declining returns false although the centre has already cancelled, and the
    // local records remain.
    while (true) {
        try {
            db::SaveScope save(m_db);
            save.exec(S("DELETE FROM %1 WHERE JJYWH = :jjywh AND JZLB00 = :jzlb").arg(m_policy.numbersTable),
                      {{S("jjywh"), number}, {S("jzlb"), m_policy.classCode}});
            deleteRows(save, number);
            save.commit();
            break;
        } catch (const db::DbError& e) {
            // The centre has cancelled: what is left here must go too.
            if (!ask.yes(S("错误"), S("医保中心已取消该费用汇总统计，删除本院的汇总记录时出错：") + e.text() +
                                        S("\n是否重新删除本院的汇总记录？")))
                return false;
        }
    }
    ask.tell(QString(), S("取消费用汇总统计成功！"));
    return true;
}

PanyuSummaryBook::ExportTexts PanyuSummaryBook::exportTexts(const QString& number, bool declarationPage, const QString& hospitalName,
                                                          const QDate& today) const
{
    ExportTexts t;
    t.subtitle = S("定点医疗机构名称：") + hospitalName + S("  交接业务号:") + number + S("   单位：元");
    const QString signature = signatureLine(today);
    // The detail page carries the signature line alone, so it is done before any sum is queried.
    if (!declarationPage) {
        t.title = m_policy.detailTitle;
        t.bottom = signature;
        return t;
    }
    t.title = m_policy.declarationTitle;
    // When MoneyToChinese gives nothing, the words are left blank and the rest of the footer still
    // prints.
    const auto capital = [](Money m) { return common::MoneyToChinese(m).value_or(QString()); };
    switch (m_policy.kind) {
    case PanyuSummaryKind::ResidentsChronic: {
        // The chronic total comes from the view and counts its LB0000 '3' rows alone, since the
        // listing of that kind shows the other LB0000 values too. The special total below is
        // summed from the stored table instead.
        const Money sum = m_db.queryValue(S("SELECT SUM(TCJZJE) FROM VW_SF_MMFYHZ WHERE JJYWH = :jjywh AND LB0000 = '3' AND JZLB = '12'"),
                                          {{S("jjywh"), number}})
                              .toMoney();
        t.bottom = S("统筹记帐金额合计：大写：") + capital(sum) + S(",小写：￥") + sum.toString(2) + S("元") + QLatin1Char('\r') + signature;
        break;
    }
    case PanyuSummaryKind::ResidentsSpecial: {
        const Money sum = m_db.queryValue(S("SELECT SUM(SQBFJE) FROM SF_MMXMHZ WHERE JJYWH = :jjywh AND JZLB = '22'"),
                                          {{S("jjywh"), number}})
                              .toMoney();
        t.bottom = S("申请拨付金额合计（大写）：") + capital(sum) + QLatin1Char('\r') + signature;
        break;
    }
    case PanyuSummaryKind::EmployeeChecks: t.bottom = signature; break;
    }
    return t;
}

// Needs a cut-off that starts with yyyymm: "20240331" gives "03", printed as 2024年3月 because the
// conversion to a number drops the zero. A month that is not a number throws std::invalid_argument
// before the database is read.
DeclarationSheet declarationSheet(db::Connection& db, const QString& number, const QString& cutOff, const QDate& today,
                                  const QString& hospitalName, const QString& operatorName)
{
    bool monthRead = false;
    const int month = cutOff.mid(4, 2).toInt(&monthRead);
    if (!monthRead)
        throw std::invalid_argument("'" + cutOff.mid(4, 2).toStdString() + "' is not a valid integer value");
    DeclarationSheet s;
    s.hospital = S("定点医疗机构名称:（盖章） ") + hospitalName;
    s.yearMonth = cutOff.left(4) + S("年") + QString::number(month) + S("月");
    s.number = S("交接业务号：") + number;
    s.madeOn = S("制表日期：") + today.toString(S("yyyy")) + S("年") + today.toString(S("MM")) + S("月") + today.toString(S("dd")) + S("日");
    s.madeBy = S("制表人：") + operatorName;
    // The residents' chronic-disease rows by disease; the old residents (人员类别 6) fill the
    // retired group, every other category the working one.
    const QString retired = S("TRIM(h.RYLB) = '6'");
    // For example, part(false, "h.ZFEIZE") gives ROUND(SUM(CASE WHEN NOT (TRIM(h.RYLB) = '6') THEN
    // h.ZFEIZE ELSE 0 END), 2). Rows outside the group add 0, so one query yields both groups side
    // by side.
    const auto part = [&retired](bool old, const char* column) {
        return S("ROUND(SUM(CASE WHEN %1 THEN %2 ELSE 0 END), 2)").arg(old ? retired : S("NOT (") + retired + S(")"), QLatin1String(column));
    };
    // The left join keeps a disease that has no name in BM_PYJMBZ and shows its code instead. It
    // relies on one row per BZDM00 there: a second one would double that disease's sums.
    const QString sql =
        S("SELECT COALESCE(MIN(d.BZMC00), h.BZDM) AS BZMC00, "
          "SUM(CASE WHEN NOT (%1) THEN h.RC ELSE 0 END) AS ZZRC, %2 AS ZZYLFYZE, %3 AS ZZZFJE, %4 AS ZZTCJZJE, "
          "SUM(CASE WHEN %1 THEN h.RC ELSE 0 END) AS TXRC, %5 AS TXYLFYZE, %6 AS TXZFJE, %7 AS TXTCJZJE, "
          "SUM(h.RC) AS ZRC, ROUND(SUM(h.SQBFJE), 2) AS SQJJBFJE, MIN(h.BZ) AS BZ "
          "FROM SF_MMXMHZ h LEFT JOIN BM_PYJMBZ d ON d.BZDM00 = h.BZDM "
          "WHERE h.JJYWH = :jjywh AND h.JZLB = '12' GROUP BY h.BZDM ORDER BY h.BZDM")
            .arg(retired, part(false, "h.YLFYZE"), part(false, "h.ZFEIZE"), part(false, "h.JBYLTCZF"), part(true, "h.YLFYZE"),
                 part(true, "h.ZFEIZE"), part(true, "h.JBYLTCZF"));
    s.rows = db.query(sql, {{S("jjywh"), number}});
    // The total row, summed here as amounts.
    const QStringList summed = {S("ZZRC"), S("ZZYLFYZE"), S("ZZZFJE"), S("ZZTCJZJE"), S("TXRC"), S("TXYLFYZE"),
                                S("TXZFJE"), S("TXTCJZJE"), S("ZRC"),  S("SQJJBFJE")};
    // The values must follow the SELECT's columns in order: the label, the ten sums and an empty
    // BZ, twelve in all. A column added to the query needs its place here too.
    std::vector<db::Value> total{S("合计")};
    Money granted;
    for (const QString& column : summed) {
        // Adds up the figures already rounded per disease, so the total agrees with the column as
        // printed: 10.01 and 20.02 give 30.03.
        Money sum;
        for (const db::Row& r : s.rows)
            sum += r.money(column);
        if (column == u"SQJJBFJE")
            granted = sum;
        // ZZRC, TXRC and ZRC are counts and go in as whole numbers; the other seven stay amounts.
        if (column.endsWith(S("RC")))
            total.emplace_back(sum.toString(0).toLongLong());
        else
            total.emplace_back(sum);
    }
    total.emplace_back(db::Value());
    // Appended after the summing, since the loop above runs over the same rows and would otherwise
    // count the total in.
    s.rows.append(total);
    s.capitalTotal = S("申请拨付金额合计（大写）：") + common::MoneyToChinese(granted).value_or(QString());
    return s;
}

} // namespace his::schemes
