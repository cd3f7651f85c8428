/*
 * Settles a bill with the railway centre through the bridge and keeps the table SF_GTYBDJ in step
 * with what the centre has done. exchange() carries the flow: mark, function 4, fund amounts,
 * account balance, record, comparison of totals, and a withdrawal when a real settlement cannot
 * stand. It leaves the sent input, the reply and the recorded flag in the object, and record(),
 * withdraw(), joinSettlement() and standing() work from that state. ChargeBillNo has to be set
 * before a real exchange, because mark, record and deletion are keyed by it. At login
 * RecoverRailwaySettlements rebuilds the same state from stored rows and goes through the same
 * withdrawal.
 */
#include "RailwaySettlement.h"

#include "EmployeeSubmission.h"
#include "RailwayCabinets.h"
#include "RailwayVisit.h"
#include "SchemeSubmission.h"
#include "charge/engine/FeeBill.h"
#include "interfaces/engine/RailwayBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "session/LoginValues.h"

namespace his::schemes {

namespace {

// A bridge answer compared as a number, as the callers compare it.
double railAnswerNumber(const QString& result)
{
    // Text that is no number, an empty answer included, becomes -1, so the caller's test for a
    // value below 0 catches it together with the centre's own negative answers.
    bool ok = false;
    const double v = result.trimmed().toDouble(&ok);
    return ok ? v : -1;
}

QString railCatalogueCode(db::Connection& db, const charge::FeeLine& l)
{
    // A line counts as a drug only when it is a prescription row that also has a document number;
    // the others are looked up as charge items. An item without a row in its table gives an empty
    // code.
    const bool drug = l.rowKind == charge::RowKindRx && !l.docNo.trimmed().isEmpty();
    return db
        .queryValue(drug ? QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = :item")
                         : QStringLiteral("SELECT WBSM00 FROM BM_YYSFXM WHERE SFXMID = :item"),
                    {{QStringLiteral("item"), l.itemId.trimmed().toLongLong()}})
        .toString()
        .trimmed();
}

} // namespace

// The pointer leads into this object, so an amount written through it counts in total() at once. A
// null result means the code has no slot, and the caller has to test for it.
his::Money* RailwayFunds::slot(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"001")
        return &f001;
    if (c == u"003")
        return &f003;
    if (c == u"201")
        return &f201;
    if (c == u"202")
        return &f202;
    if (c == u"301")
        return &f301;
    if (c == u"302")
        return &f302;
    if (c == u"304")
        return &f304;
    if (c == u"701")
        return &f701;
    if (c == u"999")
        return &f999;
    return nullptr;
}

QString railwayItemClass(const QString& drugClass, const QString& before)
{
    const QString c = drugClass.trimmed();
    if (c == u"4")
        return QStringLiteral("0");
    if (c == u"0")
        return QStringLiteral("1");
    if (c == u"1")
        return QStringLiteral("2");
    if (c == u"2")
        return QStringLiteral("3");
    // The caller passes its last result back in, so a run of unknown classes repeats the last
    // known one: classes "4", "", "1" give "0", "0", "2". An unknown class on the first line stays
    // empty.
    return before;
}

bool railwaySameTotal(his::Money a, his::Money b)
{
    return schemeSameTotal(a, b);
}

std::vector<QStringList> railwaySettlementRows(db::Connection& db, const charge::FeeBill& bill, qint64 billNo,
                                               const QDate& today, const QString& centre)
{
    // The lines' drug classes as the employee scheme reads them: prescriptions by their category.
    const std::vector<SubmissionLine> lines = submissionLinesOf(db, bill);
    std::vector<QStringList> rows;
    QString itemClass;
    // n counts the lines that have an item, not all bill lines. It relies on submissionLinesOf
    // giving one entry for each such line in bill order; a change to the skip rule on one side
    // alone would pair prices with the wrong items.
    size_t n = 0;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        const SubmissionLine& s = lines[n++];
        // Set before the cabinet branch, so a cabinet line also hands its class on to the line
        // after it.
        itemClass = railwayItemClass(s.rxClassSource, itemClass);
        const QString cabinet = railwayCabinetNo(db, l);
        if (!cabinet.isEmpty()) {
            for (QStringList& row : railwayCabinetRows(db, l, cabinet, itemClass, billNo, today, centre))
                rows.push_back(std::move(row));
            continue;
        }
        // The dataset has a fixed width and is read by position. Columns 3, 4, 5, 7 and 13 to 15
        // stay empty but must exist, or the later values would shift.
        QStringList row(16);
        row[0] = itemClass;
        row[1] = railCatalogueCode(db, l);
        row[2] = l.name;
        row[6] = today.toString(QStringLiteral("yyyy-MM-dd"));
        row[8] = s.price;
        row[9] = QStringLiteral("0");
        row[10] = s.amount;
        row[11] = QStringLiteral("0");
        row[12] = QString::number(billNo);
        rows.push_back(row);
    }
    return rows;
}

RailwaySettlement::RailwaySettlement(db::Connection& db, Ask& ask, session::Operator cashier)
    : m_db(db), m_ask(ask), m_cashier(std::move(cashier))
{
}

RailwayOutcome RailwaySettlement::exchange(const RailwayExchangeInput& in, bool settle)
{
    // The input is copied first because record(), dropMark() and withdraw() read it from the
    // object. The reply and the flag of an earlier exchange are cleared, so an early return cannot
    // leave an old serial to be reversed.
    m_in = in;
    m_settled.reset();
    m_recorded = false;
    // Type "13" sends the special disease in the place where the other types send the diagnosis.
    // The order of the list is the parameter order of function 4, so the empty entries have to
    // stay.
    const bool chronic = in.medicalType == u"13";
    const QStringList params{interfaces::railwaySettings().hospitalNo,
                             in.cardNo,
                             in.medicalType,
                             QStringLiteral("1"),
                             m_cashier.badgeNo,
                             m_cashier.name,
                             in.now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                             chronic ? in.specialDisease : in.diagnosisCode,
                             settle ? QStringLiteral("1") : QStringLiteral("0"),
                             his::Money::parse(in.balanceText.trimmed()).value_or(his::Money()).toString(2),
                             QString(),
                             in.doctorBadgeNo,
                             in.doctorName,
                             QString()};
    // Types "13" and "16" each pass their own function number along with the call; the others,
    // such as "11", pass 0.
    const int funcNo = chronic ? 130504 : in.medicalType == u"16" ? 160104 : 0;

    // A real settlement is marked before the centre hears of it.
    if (settle) {
        // The commit has to come before the call. If the workstation stops while the centre is
        // working, this row with JZDH00 = 0 and state '9' is what RecoverRailwaySettlements finds
        // at the next login. A trial writes no mark.
        db::SaveScope mark(m_db);
        mark.exec(QStringLiteral("INSERT INTO SF_GTYBDJ (BRID00, BRXM00, JZDH00, PYWLSH, PGRBH0, PWYLX0, SKY000, CXZT00) "
                                 "VALUES (:patient, :name, 0, :bill, :card, :type, :op, '9')"),
                  {{QStringLiteral("patient"), in.patientId},
                   {QStringLiteral("name"), in.patientName},
                   {QStringLiteral("bill"), QString::number(ChargeBillNo)},
                   {QStringLiteral("card"), in.cardNo},
                   {QStringLiteral("type"), in.medicalType},
                   {QStringLiteral("op"), m_cashier.id}});
        mark.commit();
    }
    const interfaces::RailwayCall call = interfaces::CallHgInterface(m_ask, RailFnSettle, params, in.rows, funcNo);
    // Both a call that did not run and a negative or unreadable answer end here. The lost flag
    // then separates a refusal, whose mark can go, from silence, whose mark has to stay.
    if (!call.ran || railAnswerNumber(call.result) < 0) {
        // A refusal settled nothing; a lost answer may have: its mark stays for the next login.
        if (settle && call.lost)
            m_ask.tell(QStringLiteral("错误"),
                       QStringLiteral("广铁医保中心未答复,单据%1是否已结算未明,结算标记已保留,请与医保中心核对!").arg(ChargeBillNo),
                       Icon::Critical);
        else if (settle)
            dropMark();
        return RailwayOutcome::BridgeFailed;
    }

    const interfaces::RailwayReply funds = interfaces::FetchHgInterfaceResults(m_ask, RailFnFunds);
    RailwaySettled s;
    bool readable = true;
    for (const interfaces::BridgeRow& row : funds.rows) {
        // The serial comes from the fourth field of the first row that has one filled. The fund
        // code is in the first field and the amount in the third; codes without a slot are passed
        // over.
        if (s.serial.isEmpty())
            s.serial = row.size() > 3 ? row[3].value.trimmed() : QString();
        if (row.size() > 2)
            if (his::Money* m = s.funds.slot(row[0].value)) {
                const std::optional<his::Money> amount = interfaces::bridgeAmount(row[2].value);
                // One unreadable amount spoils the whole reply, and later good rows do not restore
                // it. The slot gets zero meanwhile. The decision waits until the serial is stored,
                // since a real settlement needs it for the reversal.
                readable = readable && amount.has_value();
                *m = amount.value_or(his::Money());
            }
    }
    // Each fund's part lies within the total it makes up, or the reply is not believed.
    const RailwayFunds& f = s.funds;
    // With f001 = 150 and f003 = -50 the total is 100, which could equal the window's amount, but
    // 150 lies outside 100 and the reply is refused. A total of zero or less skips this test and
    // is dealt with by the zero-total branch further down.
    readable = readable && (f.total() <= his::Money() ||
                            schemePartsWithin(f.total(), {f.f001, f.f003, f.f201, f.f202, f.f301, f.f302, f.f304, f.f701, f.f999}));
    if (funds.rows.empty() || !interfaces::railwayAnswered(funds.result)) {
        // The centre settled and the serial to reverse it was not given: the mark stays for the
        // next login to report.
        if (settle)
            m_ask.tell(QStringLiteral("错误"),
                       QStringLiteral("广铁医保已结算但未能取得结算结果,结算标记已保留,请与医保中心核对!"), Icon::Critical);
        return RailwayOutcome::BridgeFailed;
    }
    // From here on there is a serial to work with. record() dereferences this value and withdraw()
    // takes the serial from it, so neither may be used for this settlement earlier.
    m_settled = s;
    const interfaces::RailwayReply account = interfaces::FetchHgInterfaceResults(m_ask, RailFnAccount);
    if (account.rows.empty() || !interfaces::railwayAnswered(account.result)) {
        if (!settle) {
            m_settled.reset();
            return RailwayOutcome::BridgeFailed;
        }
        // Settled without its account answer: reversed.
        m_recorded = record();
        return withdraw() ? RailwayOutcome::Withdrawn : RailwayOutcome::Stranded;
    }
    const interfaces::BridgeRow& last = account.rows.back();
    // The balance is the first field of the last row. A missing or unreadable one becomes zero and
    // does not stop the settlement.
    m_settled->balance = his::Money::parse(last.empty() ? QString() : last[0].value.trimmed()).value_or(his::Money());

    if (!readable) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("广铁医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"),
                   Icon::Critical);
        if (!settle) {
            m_settled.reset();
            return RailwayOutcome::Refused;
        }
        // Only the serial to reverse it by is kept of a reply not believed.
        m_settled->funds = RailwayFunds{};
        m_recorded = record();
        return withdraw() ? RailwayOutcome::Withdrawn : RailwayOutcome::Stranded;
    }
    // A real settlement is stored before its total is judged, so the reversals below have a row to
    // fall back on. A trial skips record() and leaves the flag false.
    const bool recorded = settle && record();
    m_recorded = recorded;
    const his::Money total = m_settled->funds.total();
    // A window total of 100.00 against 98.00 from the centre ends here: a trial is refused, a real
    // settlement is withdrawn. A total of zero or less is left to the next branch, which has its
    // own message.
    if (!railwaySameTotal(total, in.windowTotal) && total > his::Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("广铁医保返回的总费用：") + total.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             in.windowTotal.plainText() +
                                             QStringLiteral(" 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"),
                   Icon::Critical);
        if (!settle) {
            m_settled.reset();
            return RailwayOutcome::Refused;
        }
        return withdraw() ? RailwayOutcome::Withdrawn : RailwayOutcome::Stranded;
    }
    if (total <= his::Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("广铁医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), Icon::Critical);
        if (!settle) {
            m_settled.reset();
            return RailwayOutcome::Refused;
        }
        return withdraw() ? RailwayOutcome::Withdrawn : RailwayOutcome::Stranded;
    }
    if (settle && !recorded)
        return withdraw() ? RailwayOutcome::Withdrawn : RailwayOutcome::Stranded;
    return RailwayOutcome::Settled;
}

// Turns the reply held in the object into the submission row for ChargeBillNo; m_settled must be
// filled. A database error is shown and returned as false instead of passed on, so that exchange()
// can still go on to its closing steps.
bool RailwaySettlement::record()
{
    const RailwaySettled& s = *m_settled;
    const RailwayFunds& f = s.funds;
    try {
        // PZJE00 takes the sum of the nine funds and the amount columns after it one fund each.
        // RecoverRailwaySettlements later reads the sum, serial, type and card number back from
        // these columns, so both places must change together.
        recordSchemeSettlement(m_db, railwayBook(), ChargeBillNo,
                               {{QStringLiteral("BRXM00"), m_in.patientName},
                                {QStringLiteral("PBZDM0"), m_in.diagnosisCode},
                                {QStringLiteral("PGRBH0"), m_in.cardNo},
                                {QStringLiteral("PSFZH0"), m_in.idCardNo},
                                {QStringLiteral("PBXH00"), m_in.insuranceNo},
                                {QStringLiteral("PWYXLH"), s.serial},
                                {QStringLiteral("PZJE00"), f.total()},
                                {QStringLiteral("PTCJJ0"), f.f001},
                                {QStringLiteral("PGRZH0"), f.f003},
                                {QStringLiteral("PZDJB0"), f.f201},
                                {QStringLiteral("PLXBX0"), f.f202},
                                {QStringLiteral("PWYBZ0"), f.f301},
                                {QStringLiteral("PQYBZ0"), f.f302},
                                {QStringLiteral("PJSZY0"), f.f304},
                                {QStringLiteral("PSYBZ0"), f.f701},
                                {QStringLiteral("PXJZF0"), f.f999},
                                {QStringLiteral("PJZYS0"), m_in.treatingDoctor},
                                {QStringLiteral("SKY000"), m_cashier.id},
                                {QStringLiteral("PWYLX0"), m_in.medicalType},
                                {QStringLiteral("TSBZBM"), m_in.medicalType == u"13" ? m_in.specialDisease : QString()},
                                {QStringLiteral("ZHYE00"), s.balance}},
                               m_in.patientId);
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录提交广铁医保信息时发生错误:") + e.text(), Icon::Critical);
        return false;
    }
}

void RailwaySettlement::dropMark()
{
    // The state '9' in the condition keeps this from touching a row that record() has already
    // written with the centre's serial.
    db::SaveScope save(m_db);
    save.exec(QStringLiteral("DELETE FROM SF_GTYBDJ WHERE PYWLSH = :bill AND BRID00 = :patient AND CXZT00 = '9'"),
              {{QStringLiteral("bill"), QString::number(ChargeBillNo)}, {QStringLiteral("patient"), m_in.patientId}});
    save.commit();
}

bool RailwaySettlement::deleteRow()
{
    try {
        // Two rows can belong to the settlement: the recorded one, found by serial, patient and
        // type, and a mark not yet replaced, found by bill number and patient. The serial is read
        // from m_settled, so this has to run before that is reset.
        forgetWithdrawnSettlement(m_db, railwayBook(),
                                  QStringLiteral("(PWYXLH = :PWYXLH AND BRID00 = :BRID00 AND CXZT00 = '0' AND PWYLX0 = :PWYLX0) "
                                                 "OR (PYWLSH = :bill AND BRID00 = :BRID00 AND CXZT00 = '9')"),
                                  {{QStringLiteral("PWYXLH"), m_settled ? m_settled->serial : QString()},
                                   {QStringLiteral("BRID00"), m_in.patientId},
                                   {QStringLiteral("PWYLX0"), m_in.medicalType},
                                   {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录撤消广铁医保信息时发生错误:") + e.text(), Icon::Critical);
        return false;
    }
}

bool RailwaySettlement::reverseChronic()
{
    // Without a reply there is no serial to reverse by, and the result is false without a call.
    // Only the answer "1" counts as reversed.
    if (!m_settled)
        return false;
    return interfaces::CancelHgInterfaceSettlement(m_ask, m_db, m_settled->serial, m_in.medicalType, m_in.patientId,
                                                   m_cashier.badgeNo, m_cashier.name, m_db.serverNow()) == u"1";
}

bool RailwaySettlement::withdraw()
{
    // Type "11" is reversed at the centre whenever a reply with its serial is held. The other
    // types go there only when a row was recorded, so dropping their trial makes no call to the
    // centre.
    const bool ordinary = m_in.medicalType == u"11";
    if (ordinary && m_settled) {
        if (!interfaces::CancelHgInterfaceOrdinary(m_ask, m_settled->serial, m_in.medicalType, m_in.cardNo, m_cashier.badgeNo,
                                                   m_cashier.name)) {
            if (m_recorded)
                m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消广铁医保结算未成功,结算记录已保留,请重新撤消!"), Icon::Critical);
            // Leaving here keeps m_settled, m_recorded and the stored row as they were, so the
            // same withdrawal can be tried again.
            return false;
        }
    } else if (!ordinary && m_recorded) {
        // A real chronic or special settlement made by the save is reversed at the centre too.
        if (!reverseChronic()) {
            m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消广铁医保结算未成功,结算记录已保留,请重新撤消!"), Icon::Critical);
            return false;
        }
    }
    m_ask.tell(session::appTitle(), QStringLiteral("撤消提交成功！"));
    // Taken before the flag is cleared, since the deletion depends on it. The type "11" always
    // goes through the deletion, which also clears a mark whose record was not written.
    const bool hadRow = m_recorded || ordinary;
    m_recorded = false;
    if (hadRow)
        deleteRow();
    m_settled.reset();
    return true;
}

bool RailwaySettlement::joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo,
                                       qint64 paymentDocNo, QString& message, QString& detail) const
{
    // Without a settlement the serial is empty and the amounts are zero, and the has_value()
    // argument tells the procedure's caller so. With f001 = 60, f003 = 30 and f999 = 10 the
    // scheme's part is 60, the account's 30 and the cash 10. The object's state is not changed;
    // charged() does that.
    const RailwaySettled s = m_settled.value_or(RailwaySettled{});
    return joinSchemeSettlement(db, railwayBook(), m_settled.has_value(), m_in.patientId, settlementNo,
                                {{QStringLiteral("AS_PWYXLH"), s.serial},
                                 {QStringLiteral("AD_SBDJH0"), fundDocNo},
                                 {QStringLiteral("AD_SBZFJE"), s.funds.schemePaid()},
                                 {QStringLiteral("AD_GRDJH0"), accountDocNo},
                                 {QStringLiteral("AD_GRZHJE"), s.funds.f003},
                                 {QStringLiteral("AD_ZFDJH0"), paymentDocNo},
                                 {QStringLiteral("AD_ZFJE00"), s.funds.f999}},
                                message, detail);
}

bool RailwaySettlement::standing()
{
    if (!m_recorded)
        return false;
    // The database is asked on each call while the flag is set. Once the bill is found stored the
    // flag drops, and the settlement no longer counts as waiting to be reversed.
    const bool stored = schemeBillStored(m_db, railwayBook(), ChargeBillNo);
    if (stored)
        m_recorded = false;
    return m_recorded;
}

bool RailwaySettlement::withdrawLeft(const RailwayExchangeInput& in, const RailwaySettled& settled, qint64 billNo)
{
    // Fills the object the way a finished exchange() would have. The flag is true because the row
    // is already in the table; without it withdraw() would skip the centre for types other than
    // "11".
    m_in = in;
    m_settled = settled;
    m_recorded = true;
    ChargeBillNo = billNo;
    return withdraw();
}

void RecoverRailwaySettlements(Ask& ask, db::Connection& db, const session::Operator& cashier)
{
    // JZDH00 = 0 limits the search to rows not yet joined to a charge, and SKY000 to the operator
    // now logging in.
    const db::ResultSet left = db.query(
        QStringLiteral("SELECT BRID00, BRXM00, PYWLSH, PWYXLH, PWYLX0, PGRBH0, PZJE00, CXZT00 FROM SF_GTYBDJ "
                       "WHERE SKY000 = :op AND JZDH00 = 0 AND CXZT00 IN ('0', '9') ORDER BY PYWLSH"),
        {{QStringLiteral("op"), cashier.id}});
    if (left.empty())
        return;
    QStringList told;
    for (const db::Row& r : left) {
        const QString bill = r.str(u"PYWLSH");
        if (r.str(u"CXZT00") == u"9") {
            // The centre's serial never came, and the centre is asked and reversed only by it.
            askToCloseUnansweredMark(
                ask, db, railwayBook(), bill,
                QStringLiteral("病人%1的单据%2已提交广铁医保但未取得答复,中心是否已结算未明(广铁医保接口不能按本院单据号查询或撤消)。\n"
                               "请与广铁医保中心核对单据%2:中心已结算的,请中心撤消该笔结算。")
                    .arg(r.str(u"BRXM00"), bill));
            continue;
        }
        // A bill that is already among the stored charges keeps its settlement; reversing it would
        // take the insurance share away from a finished charge.
        if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :bill"), {{QStringLiteral("bill"), bill.toLongLong()}})
                .toInt() > 0)
            continue;
        if (!PrepareRailwayBridgeOnce(ask)) {
            told << QStringLiteral("病人%1的单据%2未能撤消(广铁医保接口未能登录),结算记录已保留!").arg(r.str(u"BRXM00"), bill);
            continue;
        }
        // Only what withdraw() and deleteRow() use, and the name, is filled in: patient, card
        // number, type and serial.
        RailwayExchangeInput in;
        in.patientId = r.integer(u"BRID00");
        in.patientName = r.str(u"BRXM00");
        in.cardNo = r.str(u"PGRBH0").trimmed();
        in.medicalType = r.str(u"PWYLX0").trimmed();
        RailwaySettled settled;
        settled.serial = r.str(u"PWYXLH").trimmed();
        // The stored sum goes into a single slot so that total() gives it back. The split between
        // the funds is not restored, and the withdrawal does not need it.
        settled.funds.f999 = r.money(u"PZJE00");
        RailwaySettlement s(db, ask, cashier);
        // When the reversal fails the row keeps its state and JZDH00 = 0, so the query above finds
        // it again at this operator's next login.
        const bool ok = s.withdrawLeft(in, settled, bill.toLongLong());
        told << (ok ? QStringLiteral("病人%1的单据%2(业务序列号%3)未完成收费,已撤消广铁医保结算。")
                    : QStringLiteral("病人%1的单据%2(业务序列号%3)未完成收费,撤消广铁医保结算未成功,结算记录已保留!"))
                      .arg(r.str(u"BRXM00"), bill, r.str(u"PWYXLH"));
    }
    if (!told.isEmpty())
        ask.tell(QStringLiteral("提示"), QStringLiteral("上次未完成的广铁医保收费:\n") + told.join(QLatin1Char('\n')));
}

} // namespace his::schemes
