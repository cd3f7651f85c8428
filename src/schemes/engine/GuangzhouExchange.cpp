/*
 * Links hospital visits and bills to rows in the insurer's exchange database: it matches
 * registrations, sends fee items, checks residents' upload limits and claims settlements for
 * bills. The hospital connection (`his`) and the exchange connection (`ex`) are committed
 * separately, so the work across both is ordered by hand. A row is taken on the exchange first by
 * moving DRBZ from 0 or 2 to 1, the hospital side is written next, and a failure there moves the
 * row back to 2. Settlement claims also leave a mark in SF_GDYBZY, from which
 * reconcileSettlementClaims finishes or undoes an interrupted save. The save step then records the
 * claimed figures under the bill.
 */
#include "GuangzhouExchange.h"

#include "PanyuDesignatedOutpatient.h"
#include "RailwayCabinets.h"
#include "ResidentSubmission.h"
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"

#include <QLoggingCategory>

#include <algorithm>

namespace his::schemes {

namespace {

Q_LOGGING_CATEGORY(lcGuangzhou, "his.schemes.guangzhou")

const QString Failed = S("错误！");
// Dates go to SQL as text in this form. Year, month and day have fixed widths, so comparing the
// text, or taking its MAX, follows calendar order.
const QString DateForm = S("yyyyMMdd");

// Sets the row of the number to `to` when it is in one of the states `from` (a text list of
// numbers, not outside input); the rows changed.
int moveRow(db::Connection& c, const QString& table, const QString& where, const db::Params& params, int to, const QString& from,
            const QString& extraSet = {})
{
    // The state test sits inside the UPDATE itself, so when two stations go for the same row, one
    // gets a count of 1 and the other 0. Callers that take a row must check that count. The table,
    // condition and extra SET text are joined into the statement, so they must come from fixed
    // text, with values passed through `params`.
    db::SaveScope save(c);
    const int n = save.exec(S("UPDATE ") + table + S(" SET DRBZ = ") + QString::number(to) + extraSet + S(" WHERE ") + where +
                                S(" AND DRBZ IN (") + from + S(")"),
                            params);
    save.commit();
    return n;
}

// Placeholders used in `extraSet` need their values in `extra`; the registration number is added
// to that list here.
int moveRegistration(db::Connection& ex, GuangzhouScheme scheme, const QString& number, int to, const QString& from,
                     const QString& extraSet = {}, db::Params extra = {})
{
    extra.push_back({S("jydjh"), number});
    return moveRow(ex, guangzhouTables(scheme).registrations, S("JYDJH = :jydjh"), extra, to, from, extraSet);
}

// Both visit number and batch are needed, since one visit can have several settlement batches.
int moveSettlement(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, qint64 batch, int to, const QString& from)
{
    return moveRow(ex, guangzhouTables(scheme).settlements, S("JYDJH = :jydjh AND FYPC = :fypc"),
                   {{S("jydjh"), visitNo}, {S("fypc"), batch}}, to, from);
}

QString nameQuestion(const QString& ours, const QString& theirs)
{
    return S("  该就诊登记号所对应的病人姓名与门诊系统\n中的病人姓名不一致，是否继续？ \n\n      门诊系统: ") + ours +
           S("\n\n      医保系统: ") + theirs;
}

// The day of a month, kept inside the month (a first day of 31 in February is its last day).
QDate dayOf(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// A blank or non-numeric parameter gives the fallback, while a written 0 is a valid number and is
// kept.
int parameterInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = session::parameterValue(QString::fromLatin1(name)).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// There is no fallback here: text that is not a number reads as 0, which the upload checks then
// apply as a limit of zero, not as "no limit".
Money parameterMoney(const char* name)
{
    return Money::fromDouble(session::parameterValue(QString::fromLatin1(name)).trimmed().toDouble());
}

} // namespace

// The tables are static, so the returned reference stays valid for the whole run. Any scheme other
// than Outpatient gets the second set.
const GuangzhouTables& guangzhouTables(GuangzhouScheme scheme)
{
    static const GuangzhouTables outpatient{S("HIS_MZDJ"), S("HIS_MZXM"), S("HIS_MZJS"), S("SP_SF_GDYB_HIS_MZXM;1")};
    static const GuangzhouTables special{S("HIS_ZYDJ"), S("HIS_CFXM"), S("HIS_FYJS"), S("SP_SF_GDYB_HIS_CFXM;1")};
    return scheme == GuangzhouScheme::Outpatient ? outpatient : special;
}

// ---- matching ----

db::ResultSet exchangeRegistrationsByNumber(db::Connection& ex, GuangzhouScheme scheme, const QString& number)
{
    return ex.query(S("SELECT * FROM ") + guangzhouTables(scheme).registrations + S(" WHERE JYDJH = :jydjh"), {{S("jydjh"), number}});
}

// Rows at DRBZ 1 are left out, so the list offers only registrations that MatchRegistration is
// still able to take.
db::ResultSet freeExchangeRegistrations(db::Connection& ex, GuangzhouScheme scheme, const QString& name, const QDate& from,
                                        const QDate& to, bool pickerOrder)
{
    return ex.query(S("SELECT * FROM ") + guangzhouTables(scheme).registrations +
                        S(" WHERE DRBZ IN (0, 2) AND XM = :xm AND RYRQ >= :from AND RYRQ <= :to ORDER BY ") +
                        (pickerOrder ? S("XM, JYDJH") : S("JYDJH")),
                    {{S("xm"), name}, {S("from"), from.toString(DateForm)}, {S("to"), to.toString(DateForm)}});
}

// Gets a number by typing or by `pick`, takes that row on the exchange, writes the number to the
// hospital registration and only then frees the former match. A failure before the last step
// therefore leaves the former match in place. Returns true only when both sides were written.
bool MatchRegistration(Ask& ask, db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const MatchTarget& target,
                       const QDate& from, const QDate& to, const QString& operatorName,
                       const std::function<QString(const QString&, const QDate&, const QDate&)>& pick)
{
    const QString typed = ask.input(QString(), S("请输入医保就医登记号(如果不输,系统自动通过姓名查询):")).value_or(QString());
    QString number;
    if (!typed.trimmed().isEmpty()) {
        const db::ResultSet rows = exchangeRegistrationsByNumber(ex, scheme, typed);
        if (rows.empty()) {
            ask.tell(Failed, S("医保未找到对应信息，请检查输入的就医登记号"), Icon::Critical);
            return false;
        }
        const db::Row& row = rows.first();
        // Only a typed number needs this name question, because the other branch searches by the
        // patient's name. The default answer is No, and anything but Yes stops before a row has
        // been taken.
        if (row.str(u"XM").trimmed() != target.patientName.trimmed() &&
            ask.message(S("姓名校验"), nameQuestion(target.patientName, row.str(u"XM")), Icon::Question, Buttons::YesNo, Answer::No) !=
                Answer::Yes)
            return false;
        number = typed;
    } else {
        // Tested first so that the picker is not opened on an empty list; a blank result from it
        // is caught by the check below.
        if (freeExchangeRegistrations(ex, scheme, target.patientName, from, to).empty()) {
            ask.tell(Failed, S("医保未找到对应信息，请先进行医保登记"), Icon::Critical);
            return false;
        }
        number = pick(target.patientName, from, to);
    }
    if (number.trimmed().isEmpty()) {
        ask.tell(Failed, S("没有选择对应就医登记号！"), Icon::Critical);
        return false;
    }
    // Only a free row is taken: one matched to a visit already stays that visit's.
    if (moveRegistration(ex, scheme, number, 1, S("0, 2"), S(", BZ2 = :bz2"), {{S("bz2"), operatorName}}) != 1) {
        ask.tell(Failed, S("医保挂号对应操作失败！该就医登记号已对应其他挂号，不能重复对应。"), Icon::Critical);
        return false;
    }
    try {
        db::SaveScope save(his);
        // No row updated means the registration is not there. It is raised as a DbError so that it
        // passes through the same catch, which gives the exchange row back.
        if (save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh WHERE GHH000 = :ghh"),
                      {{S("ybghh"), number}, {S("ghh"), target.registrationNo}}) == 0)
            throw db::DbError::refusal(S("挂号记录不存在"));
        save.commit();
    } catch (const db::DbError& e) {
        // Only the row this matching took is given back.
        moveRegistration(ex, scheme, number, 2, S("1"));
        ask.tell(Failed, S("医保挂号对应操作失败！") + e.text(), Icon::Critical);
        return false;
    }
    // A changed match frees the row matched before.
    const QString old = target.currentNumber.trimmed();
    // A stored "0" counts as no earlier match, like a blank. The comparison with `number` keeps
    // the row just taken from being freed again.
    if (!old.isEmpty() && old != S("0") && old != number)
        moveRegistration(ex, scheme, old, 2, S("1"));
    ask.tell(S("成功"), S("医保挂号对应操作成功！"), Icon::Question);
    return true;
}

// ---- items ----

std::optional<QString> matchedVisitCategory(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo)
{
    // Nothing returned means that no matched row (DRBZ 1) exists for the visit; an empty string
    // means that the visit is matched but its category is blank.
    const db::ResultSet rows = ex.query(S("SELECT JZLB FROM ") + guangzhouTables(scheme).registrations +
                                            S(" WHERE JYDJH = :jydjh AND DRBZ = 1"),
                                        {{S("jydjh"), visitNo}});
    if (rows.empty())
        return std::nullopt;
    return rows.first().str(u"JZLB").trimmed();
}

// The maximum covers the visit's rows in every state, so the numbers of voided rows still in the
// table are not given out again. With 7 as the highest number the result is 8; with no rows it is
// 1.
int nextExchangeItemNo(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo)
{
    return int(ex.queryValue(S("SELECT COALESCE(MAX(XMXH), 0) FROM ") + guangzhouTables(scheme).items + S(" WHERE JYDJH = :jydjh"),
                             {{S("jydjh"), visitNo}})
                   .toInt()) +
           1;
}

// Turns bill lines into numbered exchange items, splitting a line that has a cabinet number into
// its package parts. With `first` 5 and a plain line, a package of three parts and another plain
// line, the numbers are 5, then 6, 7 and 8, then 10. `rounding` reaches only the packages; a plain
// line keeps the price and amount of the bill.
std::vector<ExchangeItem> exchangeItemsOf(db::Connection& his, const charge::FeeBill& bill, int first, int rounding)
{
    std::vector<ExchangeItem> out;
    int no = first;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        const QString cabinet = railwayCabinetNo(his, l);
        if (cabinet.isEmpty()) {
            out.push_back({no++, hospitalItemCode(his, l.itemId, l.rowKind == charge::RowKindRx), l.name, l.spec, l.price,
                           Money::fromUnits(l.quantity.units()), l.amount});
            continue;
        }
        for (const PackagePart& part : packageParts(his, l.execDeptId, cabinet, l.itemId, l.detailId,
                                                    Money::fromUnits(l.quantity.units()), rounding)) {
            // The specification is looked up for each part by its drug id, since the line's own
            // specification belongs to the package as a whole.
            const QString spec = his.queryValue(S("SELECT YPGG00 FROM BM_YD0000 WHERE YPNM00 = :id"), {{S("id"), part.drugId.toLongLong()}})
                                     .toString();
            out.push_back({no++, part.hospitalCode, part.name, spec, part.price, part.quantity, part.amount});
        }
        ++no; // one number left out after a package's parts
    }
    return out;
}

// The queries return a name only when the code is null, empty or blanks, so an empty result means
// that the item has a code or that its id was not found. Lines whose id is not a number are passed
// over. An item on two lines is listed twice.
QStringList itemsWithoutExchangeCode(db::Connection& his, const charge::FeeBill& bill)
{
    QStringList names;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        bool number = false;
        const qint64 id = l.itemId.trimmed().toLongLong(&number);
        if (!number)
            continue;
        const QString name =
            his.queryValue(l.rowKind == charge::RowKindRx
                               ? S("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = :id AND NULLIF(TRIM(YPBM00), '') IS NULL")
                               : S("SELECT XMMC00 FROM BM_YYSFXM WHERE SFXMID = :id AND NULLIF(TRIM(WBSM00), '') IS NULL"),
                           {{S("id"), id}})
                .toString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Each item is committed on its own, so a failure at the third leaves two already stored. That is
// why the catch has to void rows with a second update. The exception goes on to the caller, who
// must not treat the submission as done.
void writeExchangeItems(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, const std::vector<ExchangeItem>& items)
{
    const GuangzhouTables& t = guangzhouTables(scheme);
    try {
        for (const ExchangeItem& item : items) {
            db::SaveScope save(ex);
            db::StoredProc p(ex, t.itemProcedure);
            p.set(S("JYDJH"), visitNo);
            p.set(S("XMXH"), item.no);
            p.set(S("XMBH"), item.code);
            p.set(S("XMMC"), item.name);
            p.set(S("FLDM"), 0);
            p.set(S("YPGG"), item.spec);
            p.set(S("YPJX"), QString());
            p.set(S("JG"), item.price);
            p.set(S("MCYL"), item.quantity);
            p.set(S("JE"), item.amount);
            for (const char* empty : {"BZ1", "BZ2", "BZ3", "YPLY"})
                p.set(QString::fromLatin1(empty), QString());
            p.execProc();
            save.commit();
        }
    } catch (...) {
        // What this submission wrote is voided; the insurer takes none of it.
        try {
            // Only rows of the visit still at 0 move to 2; those at 1 stay as they are. A DbError
            // from this update is just logged, so that the rethrow below still reports the failure
            // that started it.
            moveRow(ex, t.items, S("JYDJH = :jydjh"), {{S("jydjh"), visitNo}}, 2, S("0"));
        } catch (const db::DbError& e) {
            qCWarning(lcGuangzhou) << "voiding the items failed:" << e.text();
        }
        throw;
    }
}

// Rows at DRBZ 1 are kept, so a result of 0 can mean that the visit has no items or that all of
// them are at 1.
int withdrawExchangeItems(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo)
{
    db::SaveScope save(ex);
    const int n = save.exec(S("DELETE FROM ") + guangzhouTables(scheme).items + S(" WHERE JYDJH = :jydjh AND DRBZ IN (0, 2)"),
                            {{S("jydjh"), visitNo}});
    save.commit();
    return n;
}

// ---- residents' upload limits ----

ResidentUploadLimits ResidentUploadLimits::fromParameters()
{
    ResidentUploadLimits l;
    l.minDays = parameterInt("SF_JMYBSCJG", 2);
    l.maxAmount = parameterMoney("SF_JMYBSCJEXZ");
    l.maxCount = parameterInt("SF_JMYBMYYSCCSXZ", 0);
    l.maxYearTotal = parameterMoney("SF_JMYBMNJEXZ");
    // The value is "first day-last day"; 26-25 describes a month running from the 26th to the 25th
    // of the next. Without exactly two parts the struct's initial days stay. A part that is not a
    // number reads as 0 and is raised to 1, so "26-x" gives 26 and 1.
    const QStringList days = session::parameterValue(S("SF_JMYBYFCS"), S("26-25")).split(QLatin1Char('-'));
    if (days.size() == 2) {
        l.firstDay = std::clamp(days[0].trimmed().toInt(), 1, 31);
        l.lastDay = std::clamp(days[1].trimmed().toInt(), 1, 31);
    }
    return l;
}

// The limits are tested in turn: days since the last upload, this amount, uploads in the month,
// then the total of the year. The first one broken supplies the message, and nothing returned
// means that none was.
std::optional<QString> residentUploadRefusal(db::Connection& his, const QString& idNumber, const QDate& today, Money total,
                                             const ResidentUploadLimits& limits)
{
    const QString id = idNumber.trimmed();
    const QString last = his.queryValue(S("SELECT MAX(SFRQ00) FROM SF_JMYBB0 WHERE BRSFBH = :id"), {{S("id"), id}}).toString();
    if (!last.isEmpty()) {
        const QDate lastDay = QDate::fromString(last.trimmed(), DateForm);
        // With minDays 2 and a last upload on the 10th, the 11th is refused (1 < 2) and the 12th
        // passes. No earlier upload, or a stored date that cannot be read, skips this test.
        if (lastDay.isValid() && lastDay.daysTo(today) < limits.minDays)
            return S("居民医保上传时间间隔不能小于") + QString::number(limits.minDays);
    }
    if (total > limits.maxAmount)
        return S("居民医保上传金额不能大于") + limits.maxAmount.plainText();
    // The upload month runs from its first day: this month's once today reached it, else last month's.
    const QDate monthStart = today.day() >= limits.firstDay
                                 ? dayOf(today.year(), today.month(), limits.firstDay)
                                 : dayOf(today.addMonths(-1).year(), today.addMonths(-1).month(), limits.firstDay);
    // With a first day of 26 and today 10 March, this counts from 26 February to 10 March; on 28
    // March it would count from 26 March.
    const int count = int(his.queryValue(S("SELECT COUNT(*) FROM SF_JMYBB0 WHERE BRSFBH = :id AND SFRQ00 >= :from AND SFRQ00 <= :to"),
                                         {{S("id"), id}, {S("from"), monthStart.toString(DateForm)}, {S("to"), today.toString(DateForm)}})
                              .toInt());
    if (count > limits.maxCount)
        return S("居民医保上传次数不能大于") + QString::number(limits.maxCount);
    // The year starts on the first day in the same month of last year and ends on the last day in
    // this month. For 26-25 and 10 March 2024 that is 26 March 2023 to 25 March 2024.
    const QDate yearFrom = dayOf(today.year() - 1, today.month(), limits.firstDay);
    const QDate yearTo = dayOf(today.year(), today.month(), limits.lastDay);
    const Money yearTotal =
        his.queryValue(S("SELECT COALESCE(SUM(ZJE000), 0) FROM SF_JMYBB0 WHERE BRSFBH = :id AND SFRQ00 >= :from AND SFRQ00 <= :to"),
                       {{S("id"), id}, {S("from"), yearFrom.toString(DateForm)}, {S("to"), yearTo.toString(DateForm)}})
            .toMoney();
    if (yearTotal > limits.maxYearTotal)
        return S("居民医保年份上传金额不能大于") + limits.maxYearTotal.plainText();
    return std::nullopt;
}

// ---- settlement ----

namespace {

// The first row's batch and figures, read by the exchange's names.
std::optional<GuangzhouSettlement> firstSettlement(const db::ResultSet& rows)
{
    if (rows.empty())
        return std::nullopt;
    // Columns are read by name, so a query on another table can use this function if it aliases
    // its columns to these names, as recordedSettlement does. The query's ORDER BY decides which
    // row comes first.
    const db::Row& r = rows.first();
    GuangzhouSettlement s;
    s.batch = r.integer(u"FYPC");
    s.total = r.money(u"ZYZJE");
    s.fund = r.money(u"SBZFJE");
    s.self = r.money(u"GRZFJE3");
    s.hospital = r.money(u"YYFDJE");
    // Keeps the eight characters of the date and drops a time that may follow it.
    s.date = r.str(u"JSRQ").left(8);
    return s;
}

// The highest FYPC counts as the latest batch. Batches at DRBZ 1 are left out, so one that a bill
// has claimed is not offered again. `extra` is joined straight into the WHERE clause, so it must
// be fixed text starting with " AND", or empty.
std::optional<GuangzhouSettlement> latestBatch(db::Connection& ex, const QString& table, const QString& visitNo, const char* extra)
{
    return firstSettlement(ex.query(S("SELECT FYPC, ZYZJE, SBZFJE, GRZFJE3, YYFDJE, JSRQ FROM ") + table +
                                        S(" WHERE DRBZ IN (0, 2) AND JYDJH = :jydjh") + QString::fromLatin1(extra) +
                                        S(" ORDER BY FYPC DESC LIMIT 1"),
                                    {{S("jydjh"), visitNo}}));
}

} // namespace

// This only reads. Another station may take the batch afterwards, so the caller relies on
// claimSettlement, not on this result, to own it.
std::optional<GuangzhouSettlement> latestSettlement(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo)
{
    return latestBatch(ex, guangzhouTables(scheme).settlements, visitNo, "");
}

// Refund batches are told apart by their negative total, and only the outpatient settlement table
// is searched.
std::optional<GuangzhouSettlement> latestRefundBatch(db::Connection& ex, const QString& visitNo)
{
    return latestBatch(ex, guangzhouTables(GuangzhouScheme::Outpatient).settlements, visitNo, " AND ZYZJE < 0");
}

bool settlesTotal(Money insurer, Money ours)
{
    const Money d = insurer > ours ? insurer - ours : ours - insurer;
    return d < Money::fromFen(5);
}

// Nothing returned means that the batch fits the window's total. `windowTotalText` is only shown
// in the message; the comparison uses `windowTotal`. A mismatch with a batch total of zero or
// below gets the last message.
std::optional<QString> settlementRefusal(const std::optional<GuangzhouSettlement>& latest, Money windowTotal,
                                         const QString& windowTotalText)
{
    if (!latest)
        return S("医保没有对应费用结算信息\n\r请先在医保客户端进行费用结算！");
    if (settlesTotal(latest->total, windowTotal))
        return std::nullopt;
    if (latest->total > Money())
        return S("广州医保返回的总费用：") + latest->total.plainText() + S(" 与本次收费金额：") + windowTotalText +
               S(" 不一致，系统操作终止！具体情况请与系统管理员联系");
    return S("广州医保返回总金额为0,操作终止！具体情况请与系统管理员联系");
}

// Takes the batch on the exchange and then writes a mark that ties it to the bill number. False
// means that the batch was no longer free and nothing was written. An exception means that the
// mark could not be stored, and the batch is put back first. After a true result the caller must
// end with keepSettlement or giveBackSettlement, or the mark stays for reconcileSettlementClaims.
bool claimSettlement(db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, qint64 batch,
                     qint64 billNo, qint64 operatorId)
{
    if (moveSettlement(ex, scheme, visitNo, batch, 1, S("0, 2")) != 1)
        return false;
    try {
        // Read inside the try, so a failure to get the server's time also puts the batch back.
        const QDateTime now = his.serverNow();
        db::SaveScope save(his);
        // The settlement table's name is stored with the mark because reconcileSettlementClaims
        // works out the scheme from it.
        save.exec(S("INSERT INTO SF_GDYBZY (DJH000, JSB000, JYDJH0, FYPC00, CZY000, CZRQ00, CZSJ00) "
                    "VALUES (:djh, :table, :jydjh, :fypc, :czy, :rq, :sj)"),
                  {{S("djh"), billNo},
                   {S("table"), guangzhouTables(scheme).settlements},
                   {S("jydjh"), visitNo},
                   {S("fypc"), batch},
                   {S("czy"), operatorId},
                   {S("rq"), now.toString(DateForm)},
                   {S("sj"), now.toString(S("HH:mm:ss"))}});
        save.commit();
    } catch (...) {
        moveSettlement(ex, scheme, visitNo, batch, 2, S("1"));
        throw;
    }
    return true;
}

// Removes only the mark; the batch stays at DRBZ 1 on the exchange. It belongs after the bill is
// stored, since without the mark an unfinished claim can no longer be found.
void keepSettlement(db::Connection& his, qint64 billNo)
{
    db::SaveScope save(his);
    save.exec(S("DELETE FROM SF_GDYBZY WHERE DJH000 = :djh"), {{S("djh"), billNo}});
    save.commit();
}

void giveBackSettlement(db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, qint64 batch,
                        qint64 billNo)
{
    // The exchange goes first: if this throws, the mark is still there and the next reconciliation
    // can try again. The update changes only a row at 1, so repeating it on a batch already at 2
    // does nothing.
    moveSettlement(ex, scheme, visitNo, batch, 2, S("1"));
    keepSettlement(his, billNo);
}

// Settles the marks left under one operator by asking whether the bill of each was stored. If it
// was, the claim stands and only the mark goes; if not, the batch returns to the exchange. Each
// mark handled adds one line of text for the operator.
QStringList reconcileSettlementClaims(db::Connection& his, const std::function<db::Connection*()>& exchange, qint64 operatorId)
{
    QStringList lines;
    const db::ResultSet marks =
        his.query(S("SELECT DJH000, JSB000, JYDJH0, FYPC00 FROM SF_GDYBZY WHERE CZY000 = :czy ORDER BY DJH000"), {{S("czy"), operatorId}});
    if (marks.empty())
        return lines;
    // The exchange connection is asked for only once there are marks to handle. When it cannot be
    // had, the marks stay untouched for a later run.
    db::Connection* ex = exchange();
    if (!ex)
        return {S("有未处理完的广州医保结算占用记录，医保前置服务器连接失败，请稍后重新登录处理！")};
    for (const db::Row& m : marks) {
        const qint64 bill = m.integer(u"DJH000");
        const QString visit = m.str(u"JYDJH0");
        const qint64 batch = m.integer(u"FYPC00");
        const GuangzhouScheme scheme =
            m.str(u"JSB000") == guangzhouTables(GuangzhouScheme::Special).settlements ? GuangzhouScheme::Special : GuangzhouScheme::Outpatient;
        // A refund takes a refund batch under its refund bill, whose amount is negative.
        const db::ResultSet bills = his.query(S("SELECT HJJE00 FROM SF_BRFY00 WHERE DJH000 = :djh"), {{S("djh"), bill}});
        if (!bills.empty()) {
            keepSettlement(his, bill);
            lines << S("就医登记号") + visit + S("的医保结算(批次") + QString::number(batch) +
                         (bills.first().money(u"HJJE00") < Money() ? S(")已退费登记，保留为已取用。") : S(")已收费登记，保留为已取用。"));
        } else {
            giveBackSettlement(his, *ex, scheme, visit, batch, bill);
            lines << S("就医登记号") + visit + S("的医保结算(批次") + QString::number(batch) + S(")未完成收费登记，已退回医保端可重新取用。");
        }
    }
    return lines;
}

// Success is judged by the procedure's user message: blank means accepted, any other text is a
// refusal. There is no commit here, so the surrounding transaction on `his` stays in the caller's
// hands.
bool recordInsurerSettlement(db::Connection& his, const GuangzhouSettlement& s, qint64 settlementNo, QString& message, QString& detail,
                             qint64 billNo, bool refund)
{
    db::StoredProc p(his, S("SP_SF_GDYBSF00_BCREG0"));
    p.set(S("AS_YBDJH0"), double(s.batch));
    p.set(S("AD_JZDH00"), settlementNo);
    p.set(S("AD_ZFJE00"), s.self);
    p.set(S("AD_TCJJZF"), s.fund);
    p.set(S("AD_YYFDJE"), s.hospital);
    p.set(S("AS_YBJZRQ"), s.date);
    p.set(S("AS_YBJZSJ"), S("00:00:00"));
    p.set(S("AD_DJH000"), billNo);
    if (refund) {
        p.set(S("AS_SFXZZF"), S("Y"));
        p.set(S("AD_TKHJJE"), s.total);
    }
    p.execProc();
    message = p.str(S("AS_YHMSG0"));
    detail = p.str(S("AS_SYSMSG"));
    return message.trimmed().isEmpty();
}

// Brings a stored settlement back in the same shape as an exchange row. The total is rebuilt from
// its three shares, so 30 self, 60 fund and 10 hospital give 100. COALESCE keeps one null share
// from turning the whole sum null.
std::optional<GuangzhouSettlement> recordedSettlement(db::Connection& his, qint64 settlementNo)
{
    return firstSettlement(his.query(S("SELECT YBDJH0 AS FYPC, COALESCE(ZFJE00, 0) + COALESCE(TCJJZF, 0) + COALESCE(YYFDJE, 0) AS ZYZJE, "
                                       "TCJJZF AS SBZFJE, ZFJE00 AS GRZFJE3, YYFDJE, YBJZRQ AS JSRQ FROM SF_GDYBJS WHERE JZDH00 = :jz"),
                                     {{S("jz"), settlementNo}}));
}

// Compares the insurer's total with the amount stored under the settlement number, with the same 5
// fen tolerance as the check in the window. The settlement row must therefore already be visible
// on this connection.
std::optional<QString> settledBillMismatch(db::Connection& his, qint64 settlementNo, Money insurerTotal)
{
    const Money billed =
        his.queryValue(S("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = :jzdh"), {{S("jzdh"), settlementNo}}).toMoney();
    if (settlesTotal(insurerTotal, billed))
        return std::nullopt;
    return S("广州医保返回的总费用：") + insurerTotal.plainText() + S(" 与本次收费金额：") + billed.plainText() +
           S(" 不一致，系统操作终止！\r医保费用已撤消提交,请重新“提交医保”后再进行“费用登记”！");
}

// Builds the callbacks that the save runs later. The lambdas copy the settlement, the residents'
// record and the bill number, because this function's arguments are gone by then.
charge::SchemeSaveStep guangzhouSaveStep(GuangzhouScheme scheme, const GuangzhouSettlement& settlement, qint64 billNo,
                                         std::optional<ResidentChargeRecord> residents)
{
    charge::SchemeSaveStep step;
    step.billNo = billNo;
    step.insurerApart = true;
    // The settlement was claimed before the save, so an account bill (settlement 0) records the
    // same figures under its bill.
    const auto record = [scheme, settlement, residents, billNo](db::Connection& db, qint64 settlementNo, QString& message,
                                                                QString& detail) {
        // Settlement number 0 means an account bill, which has no settlement row to compare with.
        // A mismatch is thrown as its own type, so the caller can tell it from a procedure's
        // refusal, which returns false with a message.
        if (scheme == GuangzhouScheme::Outpatient && settlementNo != 0)
            if (const auto mismatch = settledBillMismatch(db, settlementNo, settlement.total))
                throw SettledBillMismatch{*mismatch};
        if (!recordInsurerSettlement(db, settlement, settlementNo, message, detail, billNo))
            return false;
        if (!residents)
            return true;
        // Reached only after the insurer's figures were accepted, so `message` and `detail` can be
        // reused for this second procedure. Its refusal makes the whole step return false.
        db::StoredProc p(db, S("SP_SF_JMYBFY00_REG000"));
        p.set(S("AD_BRID00"), residents->patientId);
        p.set(S("AD_BRXM00"), residents->patientName.trimmed().isEmpty() ? S("未知") : residents->patientName);
        p.set(S("AD_YBGHH0"), residents->visitNo);
        p.set(S("AD_YBKH00"), residents->cardNo);
        p.set(S("AD_CZY000"), residents->operatorId);
        p.set(S("AD_CZYXM0"), residents->operatorName);
        p.set(S("AD_BRZJE0"), residents->total);
        // The fund's share comes from the claimed settlement, while the total above it comes from
        // the residents' own record.
        p.set(S("AD_YBZFJE"), settlement.fund);
        p.set(S("AD_JZDH00"), settlementNo);
        p.set(S("AD_JZLB00"), residents->visitCategory);
        p.set(S("AD_DJH000"), billNo);
        p.execProc();
        message = p.str(S("AS_YHMSG0"));
        detail = p.str(S("AS_SYSMSG"));
        return message.trimmed().isEmpty();
    };
    step.record = [record](db::Connection& db, qint64 settlementNo, qint64, qint64, QString& message, QString& detail) {
        return record(db, settlementNo, message, detail);
    };
    step.recordAccount = [record](db::Connection& db, QString& message, QString& detail) { return record(db, 0, message, detail); };
    return step;
}

} // namespace his::schemes
