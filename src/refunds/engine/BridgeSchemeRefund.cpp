/*
 * Takes back a settlement in two steps that share m_record. reverse() finds the local record, has
 * the scheme cancel it through the matching bridge and remembers its keys; writeReversal() later
 * uses them to copy the record with negated amounts and close the original. The SQL for all three
 * schemes is put together from one SchemeTable each, so the steps differ by scheme only in the
 * bridge calls and a few extra fields. The record's CXZT00 carries the progress between attempts,
 * going from '1' to '2' to '-1'.
 */
#include "BridgeSchemeRefund.h"

#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/RailwayBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"

#include <QDateTime>

namespace his::refunds {

namespace {

// The employee and resident bridges' table positions of the three cancellations.
constexpr int PanyuCancelVisit = 10;     // 2003
constexpr int PanyuCancelSettle = 13;    // 2005
// The same function 2010 sits at position 18 on one bridge and 15 on the other, so these two must
// not be swapped or merged.
constexpr int EmployeeReverseVisit = 18; // 2010
constexpr int ResidentReverseVisit = 15; // 2010

// Trimmed, so a stored value padded with blanks still equals "Y" or "N" in the comparisons.
QString switchOf(const char* name, const char* fallback)
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromLatin1(fallback)).trimmed();
}

// Each scheme's record table, the columns naming one settlement at the scheme, the columns its
// negated copy keeps and those it negates.
struct SchemeTable {
    // These strings are joined straight into SQL text, so they must remain constants written here
    // and never come from input.
    const char* table;
    const char* keys;   // "A = :A AND ..." over the record's keys
    // Holds the key columns too, so the copy can be found under the same keys as its original.
    // CXZT00 is in neither list, so the copy does not inherit the original's state.
    const char* kept;
    const char* negated;
    const char* label;  // in the error texts
};

const SchemeTable& tableOf(BridgeScheme scheme)
{
    static const SchemeTable employee{
        "SF_PYYBDJ", "BRID00 = :BRID00 AND PJZJLH = :PJZJLH AND PJSYWH = :PJSYWH",
        "BRID00,BRXM00,JZDH00,PYWLSH,PTZSPH,PBZDM0,PJZJLH,PJSYWH,PYSGH0,JZLB00,GMSFZH,JCXMLB",
        "PZJE00,SBZFJE,ZFJE00,ZDZFJE,ZHZFJE,QFJE,GRZFJE1,GRZFJE2,GRZFJE3,CXZFJE,BCZFJE,BCYLZF", "番禺医保"};
    static const SchemeTable resident{
        "SF_PYJMYB", "BRID00 = :BRID00 AND PJZJLH = :PJZJLH AND PJSYWH = :PJSYWH",
        "BRID00,BRXM00,JZDH00,PYWLSH,PTZSPH,PBZDM0,PJZJLH,PJSYWH,JZLB00,RYLB,XM,XB,CSNY,GMSFHM,DWMC,LXRDH,ZKBH,ZYH,BQDM,"
        "RYRQ,CYRQ,RYZD,CYZD,BZDM,ZFYY,DEJSBZ",
        "YLFYZE,SBZFJE,QFJE,GRZFJE1,GRZFJE2,CXZFJE", "番禺医保"};
    static const SchemeTable railway{
        "SF_GTYBDJ", "BRID00 = :BRID00 AND PWYXLH = :PWYXLH AND PWYLX0 = :PWYLX0",
        "BRID00,BRXM00,JZDH00,PYWLSH,PBZDM0,PGRBH0,PSFZH0,PBXH00,PWYXLH,PJZYS0,SKY000,PWYLX0",
        "PZJE00,PTCJJ0,PGRZH0,PZDJB0,PLXBX0,PWYBZ0,PQYBZ0,PJSZY0,PSYBZ0,PXJZF0", "广铁医保"};
    // None also ends up at the employee table, which is why reverse() returns on None before
    // asking for a table.
    return scheme == BridgeScheme::Railway ? railway : scheme == BridgeScheme::Resident ? resident : employee;
}

} // namespace

// Both the exact name and a switch set to "Y" are needed. With SF_SFQYPYYBJK at "N", a visit of
// class 番禺医保 gives None, and reverse() then contacts no scheme.
BridgeScheme bridgeSchemeOf(const QString& feeClassName)
{
    const QString name = feeClassName.trimmed();
    if (switchOf("SF_SFQYPYYBJK", "N") == u"Y" && name == S("番禺医保"))
        return BridgeScheme::Employee;
    if (switchOf("SF_SFQYPYJMYBJK", "N") == u"Y" && name == S("番禺居民医保"))
        return BridgeScheme::Resident;
    if (switchOf("SF_SFQYGTYBJK", "N") == u"Y" && name == S("广铁医保"))
        return BridgeScheme::Railway;
    return BridgeScheme::None;
}

// An empty text, as for None, means that no scheme stands against refunding part of the
// settlement.
QString partialRefundRefusal(BridgeScheme scheme)
{
    switch (scheme) {
    case BridgeScheme::Employee:
        return S("番禺医保病人，不能部分退费，需要本次结算费用全部退掉!");
    case BridgeScheme::Resident:
        return S("番禺居民医保病人，不能部分退费，需要本次结算费用全部退掉!");
    case BridgeScheme::Railway:
        return S("广铁医保病人，不能部分退费，需要本次结算费用全部退掉!");
    default:
        return {};
    }
}

BridgeSchemeRefund::BridgeSchemeRefund(db::Connection& db, Ask& ask, session::Operator op, BridgeScheme scheme)
    : m_db(db), m_ask(ask), m_op(std::move(op)), m_scheme(scheme)
{
}

// For the employee scheme this reads "记录撤消番禺医保信息时发生错误:", to be followed by the database's own
// text.
QString BridgeSchemeRefund::recordErrorText() const
{
    return S("记录撤消") + QString::fromUtf8(tableOf(m_scheme).label) + S("信息时发生错误:");
}

bool BridgeSchemeRefund::reverse(qint64 patientId, qint64 settlementNo)
{
    // Both are cleared first, so a second call on the same object cannot carry over the keys or
    // the cancelled state of an earlier settlement.
    m_record.reset();
    m_cancelled = false;
    if (m_scheme == BridgeScheme::None)
        return true;
    const SchemeTable& t = tableOf(m_scheme);
    // A valid record ('1'), or one the scheme cancelled for a refund that then failed ('2').
    const db::ResultSet rows =
        m_db.query(S("SELECT * FROM ") + QString::fromLatin1(t.table) +
                       S(" WHERE BRID00 = :brid00 AND JZDH00 = :jzdh00 AND CXZT00 IN ('1', '2') ORDER BY CXZT00 DESC"),
                   {{S("brid00"), patientId}, {S("jzdh00"), settlementNo}});
    // No record at the scheme is not an error: the refund goes on, and with m_record empty
    // writeReversal() does nothing.
    if (rows.empty())
        return true;
    // The descending order puts '2' before '1', so if both exist the record already cancelled is
    // taken and the scheme is not called.
    const db::Row& row = rows.first();
    Record r;
    r.patientId = patientId;
    r.settlementNo = settlementNo;
    // The fields read here must cover what keyParams() binds for the same scheme; the rest serve
    // the bridge calls.
    if (m_scheme == BridgeScheme::Railway) {
        r.serial = row.str(u"PWYXLH").trimmed();
        r.type = row.str(u"PWYLX0").trimmed();
        r.person = row.str(u"PGRBH0").trimmed();
    } else {
        r.visitNo = row.str(u"PJZJLH").trimmed();
        r.businessNo = row.str(u"PJSYWH").trimmed();
        r.visitClass = row.str(u"JZLB00").trimmed();
        r.examKind = m_scheme == BridgeScheme::Employee ? row.str(u"JCXMLB").trimmed() : QString();
    }
    m_cancelled = row.str(u"CXZT00").trimmed() == u"2";
    if (!m_cancelled && !callScheme(r))
        return false;
    // Set only once the scheme step is through, so after a refusal writeReversal() has nothing to
    // write.
    m_record = r;
    return true;
}

QStringList BridgeSchemeRefund::cancelSettleParams(const Record& r, int names)
{
    // 2005: the function number, the visit record, the settlement's business number in the rest.
    QStringList params{S("2005"), r.visitNo};
    // The bridge's own list of parameter names decides the length. With four names the result is
    // 2005, the visit number and the business number twice; with two or fewer nothing is added.
    while (params.size() < names)
        params << r.businessNo;
    return params;
}

bool BridgeSchemeRefund::callScheme(const Record& r)
{
    // Tells the user that the refund was not carried out, so it may be used only on paths where
    // markCancelled() has not run.
    const auto refused = [&] {
        m_ask.tell(S("错误"), QString::fromUtf8(tableOf(m_scheme).label) + S("撤消结算未成功,本次退款未执行!"), Icon::Critical);
        return false;
    };
    switch (m_scheme) {
    case BridgeScheme::Employee: {
        if (!interfaces::PrepareHnHisBridge(m_ask, m_db))
            return refused();
        // The answer to 2010 is not examined; for employees the result of 2005 alone decides
        // whether the settlement counts as cancelled.
        interfaces::CallHnHisBridge(m_ask, EmployeeReverseVisit, {S("2010"), r.visitNo});
        const QStringList params =
            cancelSettleParams(r, int(interfaces::LoadHnHisBridgeParamNames(PanyuCancelSettle).names.size()));
        if (interfaces::CallHnHisBridge(m_ask, PanyuCancelSettle, params).result.trimmed() != u"1")
            return refused();
        // Marked before the visit is cancelled, because the settlement is already gone at the
        // scheme. Whatever becomes of the 2003 call, sent only for visit class 22, a retry will
        // find '2'.
        markCancelled(r);
        if (r.visitClass == u"22")
            interfaces::CallHnHisBridge(m_ask, PanyuCancelVisit, {S("2003"), r.visitNo});
        return true;
    }
    case BridgeScheme::Resident: {
        if (!interfaces::PrepareHnBridge(m_ask, m_db))
            return refused();
        interfaces::CallHnBridge(m_ask, PanyuCancelSettle,
                                 cancelSettleParams(r, int(interfaces::LoadHnBridgeParamNames(PanyuCancelSettle).names.size())));
        interfaces::CallHnBridge(m_ask, ResidentReverseVisit, {S("2010"), r.visitNo});
        // For residents the verdict comes from this last call of the three, and the mark is set
        // only after it answers "1".
        if (interfaces::CallHnBridge(m_ask, PanyuCancelVisit, {S("2003"), r.visitNo}).result.trimmed() != u"1")
            return refused();
        markCancelled(r);
        return true;
    }
    case BridgeScheme::Railway: {
        // Other types pass without a call and without the '2' mark, yet m_record is still set, so
        // writeReversal() reverses the local record.
        if (r.type != u"11" && r.type != u"13" && r.type != u"16")
            return true;
        // Type 11 always goes through the interface. Types 13 and 16 do so unless the switch is
        // "N"; then the cashier is told to refund at the railway client, and the record stays at
        // '1' until writeReversal().
        const bool atClient = r.type != u"11" && switchOf("SF_GTYBBRTKSFDYJK", "Y") == u"N";
        if (atClient) {
            m_ask.tell(S("提示"),
                       r.type == u"13" ? S("该病人为门慢病人，需要再到广铁客户断进行退费！切记！")
                                       : S("该病人为门特病人，需要再到广铁客户断进行退费！切记！"),
                       Icon::Warning);
            return true;
        }
        if (!interfaces::PrepareHgInterface(m_ask))
            return refused();
        // The two calls report differently: the ordinary one gives a plain yes or no, the other a
        // text that must be "1".
        const bool accepted =
            r.type == u"11"
                ? interfaces::CancelHgInterfaceOrdinary(m_ask, r.serial, r.type, r.person, m_op.badgeNo, m_op.name)
                : interfaces::CancelHgInterfaceSettlement(m_ask, m_db, r.serial, r.type, r.patientId, m_op.badgeNo, m_op.name,
                                                          m_db.serverNow()) == u"1";
        if (!accepted)
            return refused();
        markCancelled(r);
        return true;
    }
    default:
        return true;
    }
}

// The names must match the placeholders in SchemeTable::keys exactly. Each call returns a fresh
// list that the caller may extend.
db::Params BridgeSchemeRefund::keyParams(const Record& r) const
{
    if (m_scheme == BridgeScheme::Railway)
        return {{S("BRID00"), r.patientId}, {S("PWYXLH"), r.serial}, {S("PWYLX0"), r.type}};
    return {{S("BRID00"), r.patientId}, {S("PJZJLH"), r.visitNo}, {S("PJSYWH"), r.businessNo}};
}

void BridgeSchemeRefund::markCancelled(const Record& r)
{
    const SchemeTable& t = tableOf(m_scheme);
    db::SaveScope save(m_db);
    save.exec(S("UPDATE ") + QString::fromLatin1(t.table) + S(" SET CXZT00 = '2' WHERE ") + QString::fromLatin1(t.keys) +
                  S(" AND CXZT00 = '1'"),
              keyParams(r));
    save.commit();
    // Set after the commit, so it becomes true here only once the mark is stored.
    m_cancelled = true;
}

// Opens no save of its own, so both statements stand or fall with the caller's. An empty return
// means nothing was refused, including when reverse() found no record.
std::optional<BridgeSchemeRefund::Refusal> BridgeSchemeRefund::writeReversal(const QString& date, const QString& time)
{
    if (!m_record)
        return std::nullopt;
    const Record& r = *m_record;
    const SchemeTable& t = tableOf(m_scheme);
    db::Params keys = keyParams(r);
    const QStringList negated = QString::fromLatin1(t.negated).split(u',');
    QStringList minus;
    // Turns PZJE00,SBZFJE into -PZJE00,-SBZFJE, so an amount of 100.00 is copied as -100.00. Names
    // and values are built in the same order because the INSERT pairs them by position.
    for (const QString& c : negated)
        minus << u'-' + c;
    QString columns = QString::fromLatin1(t.kept) + u',' + negated.join(u',');
    QString values = QString::fromLatin1(t.kept) + u',' + minus.join(u',');
    // The employee scheme's copy carries the reversal's own day and time.
    if (m_scheme == BridgeScheme::Employee) {
        columns += S(",TJRQ00,TJSJ00");
        values += S(",:TJRQ00,:TJSJ00");
        keys.push_back({S("TJRQ00"), date});
        keys.push_back({S("TJSJ00"), time});
    }
    const QString where = S(" WHERE ") + QString::fromLatin1(t.keys) + S(" AND CXZT00 IN ('1', '2')");
    m_db.exec(S("INSERT INTO ") + QString::fromLatin1(t.table) + S(" (") + columns + S(") SELECT ") + values + S(" FROM ") +
                  QString::fromLatin1(t.table) + where,
              keys);
    // Has to follow the INSERT, which selects on states '1' and '2' and would find no row once
    // this has run. It takes a fresh keyParams() because the extended list holds a date and time
    // this statement does not use.
    m_db.exec(S("UPDATE ") + QString::fromLatin1(t.table) + S(" SET CXZT00 = '-1'") + where,
              keyParams(r));
    // A special-outpatient settlement ("9") reported its charged items; the refund reports their return.
    if (m_scheme != BridgeScheme::Employee || r.examKind != u"9")
        return std::nullopt;
    db::StoredProc p(m_db, S("SP_SF_GDPYMT_CFMX"));
    for (const char* name : {"AS_YYBH00", "AS_GMSFHM", "AS_ZYH000", "AS_RYRQ00", "AS_FYRQ00", "AS_XMBH00", "AS_XMMC00", "AS_FLDM00",
                             "AS_YPGG00", "AS_YPJX00"})
        p.set(QString::fromLatin1(name), QString());
    for (const char* name : {"AS_XMXH00", "AS_JG0000", "AS_MCYL00", "AS_JE0000", "AS_KJJE00", "AS_ZFBL00"})
        p.set(QString::fromLatin1(name), 0);
    // The visit and settlement numbers are what tie the call to this refund; the other inputs are
    // the same for every one.
    p.set(S("AS_JZJLH0"), r.visitNo);
    p.set(S("AS_JZDH00"), r.settlementNo);
    p.set(S("AS_CZBZ00"), S("2"));
    p.execProc();
    // A non-empty message is the procedure's refusal. The two statements above have already run
    // and are not undone here, so the caller must decide the fate of the save.
    const QString message = p.str(S("AS_YHMSG0")).trimmed();
    if (message.isEmpty())
        return std::nullopt;
    return Refusal{message, p.str(S("AS_SYSMSG"))};
}

} // namespace his::refunds
