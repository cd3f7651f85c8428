/*
 * Refunds a patient's settled charges: it lists what can be refunded, collects the approved items
 * and books them against one settlement. LoadSettledFees fills the pending lists,
 * ApproveRefundLines or AutoApprovePending moves rows into m_approved, and btnOKClick runs its
 * checks before PerformRefund does the work. ChosenSettlementNo ties the approved items together,
 * and undoing the last approval sets it back to 0. The insurer or scheme cancels first, then the
 * local bookings are written in one save; payout, e-bill and printing follow the commit and cannot
 * undo it.
 */
#include "RefundDesk.h"

#include "BridgeSchemeRefund.h"
#include "ExchangeRefund.h"
#include "InsurerReversal.h"
#include "RefundTail.h"

#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/DiscountRecords.h"
#include "server/tables/IncomeDays.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QDateTime>
#include <QSet>
#include <exception>
#include <functional>
#include <algorithm>

namespace his::refunds {

namespace {

// Trimmed and neither blank nor "0".
bool refundGiven(const QString& value)
{
    // ReloadPendingLists decides by this whether prescriptions are narrowed to one registration,
    // so "0" counts as none, just like a blank.
    const QString t = value.trimmed();
    return !t.isEmpty() && t != u"0";
}

// The invoice row a settlement's current invoice is (the replacement when there is one).
const char* const CurrentInvoice = "CASE WHEN COALESCE(E.NEWPJH, 0) = 0 THEN E.PJH000 ELSE E.NEWPJH END = F.PJH000";

QString moneyText(Money m) { return m.toString(); }

// What the cashier learns when a refund fails after the insurer or scheme cancelled the settlement.
QString ReversalStands() { return S("医保中心已冲销该结算,本地退款未完成,请重新退款(不会再次发送医保冲销)!"); }

// Hands the refund's hooks to a reversal of the insurer.
class RefundInsurerHooks : public InsurerDesk {
public:
    // Holds a reference, so the hooks must outlive it; PerformRefund builds it as a local for a
    // single reversal.
    explicit RefundInsurerHooks(RefundHooks& hooks) : m_hooks(hooks) {}
    void promptInsertCard() override { m_hooks.promptInsertCard(); }
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        return m_hooks.waitInsurance(timer, reply);
    }

private:
    RefundHooks& m_hooks;
};

} // namespace

RefundDesk::RefundDesk(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_op(std::move(op)) {}

QString RefundDesk::parameter(const char* name, const char* fallback) const
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromLatin1(fallback)).trimmed();
}

const std::vector<db::Row>& RefundDesk::pending(RefundPage page) const
{
    switch (page) {
    case RefundPage::Prescriptions:
        return m_prescriptions;
    case RefundPage::Orders:
        return m_orders;
    default:
        return m_feeLines;
    }
}

bool RefundDesk::LoadSettledFees(qint64 patientId)
{
    LoadedPatientId = patientId;
    const db::ResultSet patient =
        m_db.query(S("SELECT A.*, B.YBZXLB FROM BM_BRXXB0 A JOIN IC_YBBRLB B ON A.YBLB00 = B.YBLB00 AND A.FBBH00 = B.FBBH00 "
                     "WHERE A.BRID00 = :lvBRID00"),
                   {{S("lvBRID00"), PatientId}});
    // Because of the inner join, a patient whose insurance and fee class have no row in IC_YBBRLB
    // ends here just like one who is not found.
    if (patient.empty()) {
        m_ask.tell(S("操作失败"), S("该病人数据不完整,请与系统管理员联系！"), Icon::Warning);
        return false;
    }
    const db::Row& p = patient.first();
    // An insured patient's uninsured visit needs his class kept under the configured work state. A
    // patient without a person id is no insured patient (a NULL id never differs from "0" in SQL).
    const QString personId = p.str(u"YBID00").trimmed();
    if (InsuranceRegNo.trimmed() == u"0" && !personId.isEmpty() && personId != u"0"
        && parameter("SF_MZJSSFXSBFSYB", "N") != u"Y") {
        // The setting has to name a work state, and BM_BRZTQK must hold a row for the patient's
        // class, that state and the fee class. A blank setting refuses as well.
        const QString state = parameter("SF_YBGHZTQKMC", "");
        if (state.isEmpty()
            || m_db.query(S("SELECT 1 FROM BM_BRZTQK WHERE YBZXLB = :lvYBZXLB AND YBBRLB = :LvYBBRLB AND FBBH00 = :lvFBBH00"),
                          {{S("lvYBZXLB"), p.str(u"YBLB00")}, {S("LvYBBRLB"), state}, {S("lvFBBH00"), p.integer(u"FBBH00")}})
                   .empty()) {
            m_ask.tell(S("操作失败"), S("该病人是医保病人，但系统查找不到该病人对应的医保挂号号信息，请与系统管理员联系！"), Icon::Warning);
            return false;
        }
    }
    // Replaced as a whole, so nothing of the previous patient remains. That matters for centreName
    // and ruralFlag, which are filled below for an insured visit alone.
    Insured = LoadedInsurance{};
    Insured.cardNo = p.str(u"YBKH00").trimmed();
    Insured.personId = p.str(u"YBID00").trimmed();
    Insured.insClass = p.str(u"YBLB00").trimmed();
    Insured.centreClass = p.str(u"YBZXLB").trimmed();
    // Cleared so that a kind set for an earlier patient does not carry over; PerformRefund puts
    // back whatever stands here when it begins.
    session::loginIni.insuranceClient.interfaceKind.clear();
    MaternityInsApplies = interfaces::MaternityInsuranceApplies(PatientId);
    if (insuredVisit()) {
        const db::ResultSet centre =
            m_db.query(S("SELECT YBMC00, SFXNH0 FROM IC_YBBRLB WHERE TRIM(YBLB00) = :yblb"), {{S("yblb"), Insured.insClass}});
        if (centre.empty()) {
            m_ask.tell(S("操作失败"), S("系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"), Icon::Warning);
            return false;
        }
        Insured.centreName = centre.first().str(u"YBMC00");
        Insured.ruralFlag = centre.first().str(u"SFXNH0").trimmed();
    }
    // The refusals above return before this reload, so after a false the lists may still be those
    // of an earlier load. Automatic approval takes its rows from these lists and has to come
    // second.
    ReloadPendingLists();
    if (parameter("SF_SFTKZDSP", "N") == u"Y")
        AutoApprovePending();
    return true;
}

void RefundDesk::ReadInvoiceBook()
{
    invoiceBookSent.clear();
    // With this setting off the serial becomes "0", and for that value btnOKClick does not ask
    // whether the book was sent to the billing system.
    if (parameter("SF_PJHSC0", "0") != u"1") {
        invoiceSerial = S("0");
        return;
    }
    invoiceSerial = tables::ReceiptBooks::current(m_db, tables::ReceiptBooks::Invoices, m_op.id);
    const tables::Fragment book = tables::ReceiptBooks::inUse(tables::ReceiptBooks::Invoices, m_op.id);
    // The sent mark comes from the operator's book in use; if several match, the one with the
    // lowest PJLYID decides.
    invoiceBookSent = m_db.queryValue(S("SELECT FSJKBZ FROM BM_PJLYQK WHERE ") + book.sql + S(" ORDER BY PJLYID LIMIT 1"), book.params)
                          .toString()
                          .trimmed();
}

void RefundDesk::ReloadPendingLists()
{
    // Approved prescriptions and orders are keyed by their own document, not by the charged id
    // they share, so two returns against one charge are told apart. A fee line is keyed by bill
    // and line together.
    QSet<QString> prescriptions, orders, lines;
    for (const ApprovedItem& a : m_approved) {
        if (a.isPrescription())
            prescriptions.insert(a.document.trimmed());
        else if (a.isOrder())
            orders.insert(a.document.trimmed());
        else if (!a.id.trimmed().isEmpty())
            lines.insert(a.document.trimmed() + u'/' + a.id.trimmed());
    }
    const QString reg = registrationNo.trimmed();
    const bool byReg = refundGiven(reg);
    // Automatic approval also lists documents that have not been charged yet. They carry JZDH00 0,
    // which the approval checks accept beside a chosen settlement.
    const bool automatic = parameter("SF_SFTKZDSP", "N") == u"Y";
    const db::Params p{{S("lvGHH000"), reg}, {S("lvBRID00"), PatientId}};
    // The approved items stay out of the lists; they are compared here, never pasted into SQL.
    const auto without = [](const db::ResultSet& rows, const QSet<QString>& approved, const char16_t* key) {
        std::vector<db::Row> kept;
        for (const db::Row& r : rows)
            if (!approved.contains(r.str(key).trimmed()))
                kept.push_back(r);
        return kept;
    };

    // The chain runs from the returned prescription A to the charged one C, its bill B, the
    // settlement D and its invoice E, then to F, the invoice valid now. If E was replaced by
    // invoice 205, F is row 205; otherwise F is E's own row. CurrentInvoice names E and F, so a
    // query using it must keep these two aliases.
    QString rx = S("SELECT A.*, B.JZDH00 AS JZDH00, F.PJXH00 AS PJXH00 FROM YF_MZCF00 A JOIN YF_MZCF00 C ON A.BCCFH0 = C.CFLSH0 "
                   "JOIN SF_BRFY00 B ON B.DJH000 = C.DJH000 JOIN SF_JZB000 D ON B.JZDH00 = D.JZDH00 "
                   "JOIN SF_PJSYQK E ON D.PJH000 = E.PJH000 JOIN SF_PJSYQK F ON ") + S(CurrentInvoice) +
                 S(" WHERE B.BRID00 = :lvBRID00 AND A.CFZT00 IN ('0', '5') AND B.JZDH00 <> 0");
    if (byReg)
        rx += S(" AND TRIM(A.GHH000) = :lvGHH000");
    if (automatic) {
        // Both halves of the union need the same columns in the same order; the settlement and
        // invoice serial are constants here because no settlement exists.
        rx += S(" UNION ALL SELECT A.*, 0 AS JZDH00, '0' AS PJXH00 FROM YF_MZCF00 A WHERE A.BRID00 = :lvBRID00 "
                "AND A.CFZT00 IN ('0', '5') AND COALESCE(A.DJH000, 0) = 0 AND A.BCCFH0 IS NULL");
        if (byReg)
            rx += S(" AND TRIM(A.GHH000) = :lvGHH000");
    }
    m_prescriptions = without(m_db.query(rx, p), prescriptions, u"CFLSH0");

    // Unlike prescriptions, orders are tied to the registration without condition. A settled order
    // is listed when its invoice has PLBH00 1 or its bill carries an insurer document.
    QString yj = S("SELECT A.*, B.JZDH00 AS JZDH00, F.PJXH00 AS PJXH00 FROM VW_SF_YJYW00 A JOIN YJ_YW0000 C ON A.CXDJH0 = C.YJDJH0 "
                   "JOIN SF_BRFY00 B ON C.SFDJH0 = B.DJH000 JOIN SF_JZB000 D ON B.JZDH00 = D.JZDH00 "
                   "JOIN SF_PJSYQK E ON D.PJH000 = E.PJH000 JOIN SF_PJSYQK F ON ") + S(CurrentInvoice) +
                 S(" WHERE TRIM(A.GHH000) = :lvGHH000 AND (E.PLBH00 = '1' OR COALESCE(B.YBDJH0, '0') <> '0') "
                   "AND B.JZDH00 <> 0 AND COALESCE(A.SFDJH0, 0) = 0");
    if (automatic)
        yj += S(" UNION ALL SELECT A.*, 0 AS JZDH00, '0' AS PJXH00 FROM VW_SF_YJYW00 A WHERE TRIM(A.GHH000) = :lvGHH000 "
                "AND A.XMZT00 = '1' AND COALESCE(A.SFDJH0, 0) = 0 AND A.CXDJH0 IS NULL");
    m_orders = without(m_db.query(yj, p), orders, u"YJDJH0");

    const db::ResultSet fees = m_db.query(
        S("SELECT A.JZDH00, A.YBDJH0, A.XM0000, A.BRID00, A.JFLBID, A.MZH000, B.*, F.PJXH00 AS PJXH00 FROM SF_BRFY00 A "
          "JOIN SF_FYMX00 B ON A.DJH000 = B.DJH000 JOIN SF_JZB000 C ON A.JZDH00 = C.JZDH00 "
          "JOIN SF_PJSYQK E ON C.PJH000 = E.PJH000 JOIN SF_PJSYQK F ON ") + S(CurrentInvoice) +
            S(" WHERE (E.PLBH00 = '1' OR COALESCE(A.YBDJH0, '0') <> '0') AND A.BRID00 = :lv_BRID00 "
              "AND TRIM(A.MZH000) = :lvGHH000 ORDER BY A.JZDH00, B.MXID00"),
        {{S("lv_BRID00"), LoadedPatientId}, {S("lvGHH000"), reg}});
    // m_feeLines is emptied just after the query has succeeded, so an error in the query leaves
    // the earlier lines in place.
    m_feeLines.clear();
    for (const db::Row& r : fees)
        if (!lines.contains(r.str(u"DJH000").trimmed() + u'/' + r.str(u"MXID00").trimmed()))
            m_feeLines.push_back(r);
}

bool RefundDesk::IsSettlingCashier(qint64 settlement, QString& settlingName)
{
    const db::Value who = m_db.queryValue(S("SELECT JZY000 FROM SF_JZB000 WHERE JZDH00 = :lvJZDH00"), {{S("lvJZDH00"), settlement}});
    // A settlement without an operator gives false, and its name is then looked up under 0.
    // settlingName is written just for a false result, where the refusal text needs it.
    if (!who.isNull() && who.toInt() == m_op.id)
        return true;
    settlingName = m_db.queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :lvYGBH00"),
                                   {{S("lvYGBH00"), who.isNull() ? 0 : who.toInt()}})
                       .toString()
                       .trimmed();
    return false;
}

bool RefundDesk::IsSettlementHandedIn(qint64 settlement)
{
    // The settlement counts as handed in when its invoice carries a JKDID0 above 0.
    return m_db.queryValue(S("SELECT COUNT(1) AS NUM FROM SF_JZB000 A JOIN SF_PJSYQK B ON A.PJH000 = B.PJH000 "
                             "WHERE B.JKDID0 > 0 AND A.JZDH00 = :lvJZDH00"),
                           {{S("lvJZDH00"), settlement}})
               .toInt() > 0;
}

// The settling-operator and handed-in rules for ChosenSettlementNo.
QStringList RefundDesk::operatorRuleMessages()
{
    // A special refund passes by both rules. Otherwise the same-cashier rule holds unless switched
    // off, while the handed-in rule holds only when switched on; one settlement can break both and
    // yield two messages.
    QStringList out;
    if (SpecialRefund.trimmed() == u"Y")
        return out;
    QString name;
    if (parameter("SF_TKPAR0_CZY000", "Y") == u"Y" && !IsSettlingCashier(ChosenSettlementNo, name))
        out << S("您的身份非法,系统设定要求冲销操作应该由原结算的操作员(") + name + S(")") + S("进行冲销!");
    if (parameter("SF_YJKTKZYXTSTK", "N") == u"Y" && IsSettlementHandedIn(ChosenSettlementNo))
        out << S("您所选择的退款的项目中含有已被缴款登记过,请使用[门诊费用特殊退款处理]进行退款!");
    return out;
}

bool RefundDesk::ApproveRefundLines(RefundPage page, const std::vector<int>& rows)
{
    const std::vector<db::Row>& list = pending(page);
    // Row numbers outside the list are dropped without a message; the selection is refused when
    // none remain.
    std::vector<int> chosen;
    for (int r : rows)
        if (r >= 0 && r < int(list.size()))
            chosen.push_back(r);
    if (chosen.empty()) {
        m_ask.tell(S("提示"), S("请选择要审批的项目！"), Icon::Warning);
        return false;
    }
    const bool feeLines = page == RefundPage::FeeLines;
    // The findings are gathered over the whole selection before anything is approved. One bad row
    // therefore stops every row, and a reason that applies to several is shown once.
    bool notDesk = false, reversed = false, other = false;
    QStringList operatorRules;
    for (int r : chosen) {
        const db::Row& row = list[size_t(r)];
        const qint64 settlement = row.integer(u"JZDH00");
        // The first row with a settlement fixes it for the refund. Rows carrying 0 leave it at 0,
        // so a later row can still set it.
        if (ChosenSettlementNo == 0)
            ChosenSettlementNo = settlement;
        // Fee lines must belong to the chosen settlement exactly, while prescriptions and orders
        // may also carry 0. With settlement 100 chosen, an order with 0 passes and one with 101 is
        // refused.
        if (feeLines) {
            notDesk = notDesk || row.str(u"SFYDJ0").trimmed() != u"1";
            const QString mark = row.str(u"CXBZ00").trimmed();
            reversed = reversed || !(mark.isEmpty() || mark == u"Z");
            other = other || settlement != ChosenSettlementNo;
        } else {
            other = other || (settlement > 0 && settlement != ChosenSettlementNo);
        }
        // For prescriptions and orders the operator rules wait until a settlement is known, since
        // documents not yet charged have no settling cashier to compare with.
        if (feeLines || ChosenSettlementNo > 0)
            for (const QString& m : operatorRuleMessages())
                if (!operatorRules.contains(m))
                    operatorRules << m;
    }
    QString text;
    if (notDesk)
        text += S("您所选择的退款的项目含有不是收费处登记的,请重新选择项目进行退款!\r");
    if (reversed)
        text += S("您所选择的退款的项目含有已被退款的,请重新选择项目进行退款!!\r");
    if (other)
        text += S("退款只能是同一次结算的费用,不同次结算将不进行退款!\r");
    for (const QString& m : operatorRules)
        text += m + u'\r';
    if (!text.isEmpty()) {
        // Gives back the settlement this selection may have set. With earlier approvals in place
        // the number is theirs and stays.
        if (m_approved.empty())
            ChosenSettlementNo = 0;
        m_ask.tell(S("提示"), text);
        return false;
    }
    // Copies first: the list is reloaded below.
    std::vector<db::Row> masters;
    for (int r : chosen)
        masters.push_back(list[size_t(r)]);
    // A fee line is stored with a minus sign before its charged amount, so 30.00 enters the
    // approved total as -30.00; prescriptions and orders bring the amount of the returned document
    // as it is.
    for (const db::Row& row : masters) {
        if (page == RefundPage::Prescriptions)
            approvePrescription(row);
        else if (page == RefundPage::Orders)
            approveOrder(row);
        else
            m_approved.push_back({row.str(u"MXID00"), row.str(u"JZDH00"), row.str(u"DJH000"), row.str(u"MZH000"),
                                  row.str(u"XM0000"), row.str(u"CZRQ00"), row.str(u"CZSJ00"),
                                  S("-") + moneyText(row.money(u"HJJE00")), row.str(u"XMMC00"), row.str(u"PJXH00")});
    }
    ReloadPendingLists();
    return true;
}

void RefundDesk::approvePrescription(const db::Row& master)
{
    // The returns made against one charged prescription are approved together. If 501 and 502 both
    // return 500, approving 501 adds two entries with id 500 and documents 501 and 502. A
    // prescription without a charged one stands alone under its own number.
    const QString charged = master.str(u"BCCFH0").trimmed();
    const db::ResultSet group =
        charged.isEmpty()
            ? m_db.query(S("SELECT * FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :lvCFLSH0 AND BRID00 = :lvbrid00 AND CFZT00 IN ('0', '5')"),
                         {{S("lvCFLSH0"), master.str(u"CFLSH0").trimmed()}, {S("lvbrid00"), PatientId}})
            : m_db.query(S("SELECT * FROM YF_MZCF00 WHERE TRIM(BCCFH0) = :lvBCCFH0 AND BRID00 = :lvbrid00 AND CFZT00 IN ('0', '5') "
                           "ORDER BY CFLSH0"),
                         {{S("lvBCCFH0"), charged}, {S("lvbrid00"), PatientId}});
    for (const db::Row& r : group)
        m_approved.push_back({charged.isEmpty() ? r.str(u"CFLSH0").trimmed() : charged, master.str(u"JZDH00"),
                              r.str(u"CFLSH0").trimmed(), r.str(u"GHH000").trimmed(), r.str(u"BRXM00"), r.str(u"SRRQ00"),
                              r.str(u"SRSJ00"), moneyText(r.money(u"CFZJE0")), PrescriptionKind, master.str(u"PJXH00")});
}

void RefundDesk::approveOrder(const db::Row& master)
{
    // Orders are grouped like prescriptions, here by CXDJH0. Those that already have a bill of
    // their own are left out.
    const qint64 charged = master.integer(u"CXDJH0");
    const db::ResultSet group =
        charged > 0 ? m_db.query(S("SELECT * FROM VW_SF_YJYW00 WHERE BRID00 = :lvbrid00 AND CXDJH0 = :lvCXDJH0 AND COALESCE(SFDJH0, 0) = 0 "
                                   "ORDER BY YJDJH0"),
                                 {{S("lvbrid00"), PatientId}, {S("lvCXDJH0"), charged}})
                    : m_db.query(S("SELECT * FROM VW_SF_YJYW00 WHERE BRID00 = :lvbrid00 AND YJDJH0 = :lvYJDJH0 AND COALESCE(SFDJH0, 0) = 0"),
                                 {{S("lvbrid00"), PatientId}, {S("lvYJDJH0"), master.integer(u"YJDJH0")}});
    for (const db::Row& r : group)
        m_approved.push_back({QString::number(charged > 0 ? charged : master.integer(u"YJDJH0")), master.str(u"JZDH00"),
                              r.str(u"YJDJH0"), r.str(u"GHH000").trimmed(), r.str(u"BRXM00"), r.str(u"KDRQ00"),
                              r.str(u"KDSJ00"), moneyText(r.money(u"ZJE000")), OrderKind, master.str(u"PJXH00")});
}

void RefundDesk::AutoApprovePending()
{
    // Prescriptions, then orders, one current row at a time, while they are of one settlement.
    for (int guard = 0; guard < 10000; ++guard) {
        // The front row is taken on each turn, because the reload drops what was approved and the
        // next row moves up. The counter ends the loop should a row stay in its list after
        // approval, for instance when its group query finds nothing.
        const bool rx = !m_prescriptions.empty();
        if (!rx && m_orders.empty())
            return;
        const db::Row row = rx ? m_prescriptions.front() : m_orders.front();
        const qint64 settlement = row.integer(u"JZDH00");
        if (ChosenSettlementNo == 0)
            ChosenSettlementNo = settlement;
        QString name;
        // The run ends at the first row that does not fit instead of passing over it: with
        // settlements 100, 100 and 101 the first two are approved and the third stops it. The
        // same-cashier rule applies here as in operatorRuleMessages.
        const bool skip = (settlement > 0 && settlement != ChosenSettlementNo) ||
                          (ChosenSettlementNo > 0 && SpecialRefund.trimmed() != u"Y" &&
                           parameter("SF_TKPAR0_CZY000", "Y") == u"Y" && !IsSettlingCashier(ChosenSettlementNo, name));
        if (skip) {
            if (m_approved.empty())
                ChosenSettlementNo = 0;
            return;
        }
        if (rx)
            approvePrescription(row);
        else
            approveOrder(row);
        ReloadPendingLists();
    }
}

void RefundDesk::UndoApproval(int row)
{
    if (row < 0 || row >= int(m_approved.size()))
        return;
    // A copy, because the erase below moves the elements of the same list and a reference would
    // change during the comparison.
    const ApprovedItem chosen = m_approved[size_t(row)];
    if (chosen.isPrescription() || chosen.isOrder()) {
        // Entries sharing the charged id were approved together and are undone together; a fee
        // line is removed singly.
        std::erase_if(m_approved, [&](const ApprovedItem& a) { return a.kind == chosen.kind && a.id == chosen.id; });
    } else if (!chosen.id.trimmed().isEmpty()) {
        m_approved.erase(m_approved.begin() + row);
    }
    ReloadPendingLists();
    if (m_approved.empty()) {
        ChosenSettlementNo = 0;
        m_ask.tell(S("系统提示"), S("没有审批项目可以撤消!"));
    }
}

QString RefundDesk::approvedTotalText() const
{
    // Amounts are kept as text with their sign, so -30.00 and -12.50 give -42.50. One that cannot
    // be read adds nothing.
    Money total;
    for (const ApprovedItem& a : m_approved)
        if (const auto m = Money::parse(a.amount.trimmed()))
            total += *m;
    return total.plainText();
}

RefundResult RefundDesk::btnOKClick(RefundHooks& hooks)
{
    // An insurance charge interrupted at this station is settled first.
    if (parameter("SF_SFCLYBJKDFS", "N") == u"Y" && !interfaces::CheckInsuranceSendMark(m_ask, m_db, m_op.id))
        return RefundResult::Refused;
    // Reset for each attempt, because PerformRefund hands these values to the settling procedure
    // and those of an earlier refund must not go with this one.
    SettleFeeClass = -1;
    SettleInsClass = SettleInsPersonClass = S("0");
    SettleRegId = 0;
    if (!hooks.cardMatchesPatient())
        return RefundResult::Refused;
    if (m_approved.empty()) {
        m_ask.tell(S("系统提示"), S("请先审批项目后,再进行退款操作!"));
        return RefundResult::Refused;
    }
    const Money total = Money::parse(approvedTotalText()).value_or(Money());
    // For this account class the balance has to cover the total: 120.00 against a balance of
    // 100.00 is refused, and the box asks for the missing 20.00.
    if (accountClass.trimmed() == u"1") {
        const Money balance = m_db.queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :lvBRID00 AND JFLBID = :lvJFLBID"),
                                              {{S("lvBRID00"), PatientId}, {S("lvJFLBID"), 1}})
                                  .toMoney();
        if (total > balance) {
            m_ask.tell(S("系统提示"), S("退款操作失败,原因:病人账户金额不够!\n\r\r请先补交金额:") + (total - balance).plainText() +
                                          S("元后再进行本操作!"));
            return RefundResult::Refused;
        }
    }
    const QString discountItem =
        m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'TJ_ZEJMXMID'")).toString().trimmed();
    // Applies to check-up registrations of fee class 1 when the rule is switched on and a discount
    // item is configured. A single fee line of that item on the registration is enough to refuse.
    if (!discountItem.isEmpty() && parameter("SF_TJFYDZHSFKYTK", "N") == u"Y" && feeClassNo.trimmed() == u"1" &&
        regKindName.trimmed().contains(S("体检"))) {
        const int num = m_db.queryValue(S("SELECT COUNT(*) FROM SF_FYMX00 A JOIN SF_BRFY00 B ON A.DJH000 = B.DJH000 "
                                          "WHERE B.BRID00 = :lvBRID00 AND A.XMBH00 = :lvXMBH00 AND TRIM(B.MZH000) = :ghh"),
                                        {{S("lvBRID00"), PatientId},
                                         {S("lvXMBH00"), discountItem.toLongLong()},
                                         {S("ghh"), registrationNo.trimmed()}})
                            .toInt();
        if (num > 0) {
            m_ask.tell(S("提示"), S("该病人是已经打折过的个人体检病人，不能进行退费操作"));
            return RefundResult::Refused;
        }
    }
    // From here on an error still leaves the evaluation record of the attempt.
    struct EvaluationOnError {
        RefundDesk& desk;
        RefundHooks& hooks;
        // The count taken at construction lets the destructor tell an exception from an ordinary
        // return. A refusal returned below therefore writes no record here, and the normal end
        // writes its own after PerformRefund.
        int exceptions = std::uncaught_exceptions();
        ~EvaluationOnError()
        {
            if (std::uncaught_exceptions() > exceptions)
                desk.SaveRefundEvaluation(hooks);
        }
    } onError{*this, hooks};
    if (ChosenSettlementNo <= 0) {
        m_ask.tell(S("系统提示"), S("退款操作失败,原因:没有被冲销的单据号!"));
        return RefundResult::Refused;
    }
    invoice::EBillService bills(m_db, m_ask, m_op);
    // Kept in a member because afterCommit picks its e-bill calls by the same mode. Mode 2 is
    // refused, the other modes from 0 up need the book's sent mark unless the serial is "0", and
    // -1 leads to the invoicing system's connection test.
    m_billMode = bills.GetBillServiceMode();
    if (m_billMode == 2) {
        m_ask.tell(S("错误"), S("新财政发票远程连接失败,无法正常打印发票！"), Icon::Critical);
        return RefundResult::Refused;
    }
    if (m_billMode >= 0 && invoiceBookSent != u"1" && invoiceSerial.trimmed() != u"0") {
        m_ask.tell(S("错误"), S("票据号[") + invoiceSerial + S("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"));
        return RefundResult::Refused;
    }
    if (invoice::InvoicingSystemOn() && m_billMode == -1 &&
        invoice::InvoicingSystem(m_db, m_ask, m_op).ConnectInvoicingSystem() == 0) {
        m_ask.tell(S("错误"), S("连接开票软件未成功，请检查系统！"));
        return RefundResult::Refused;
    }
    // The bridge schemes cancel whole settlements only.
    const BridgeScheme scheme = bridgeSchemeOf(feeClassName);
    if (scheme != BridgeScheme::None) {
        const Money settled = m_db.queryValue(S("SELECT BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :jzdh00"),
                                              {{S("jzdh00"), ChosenSettlementNo}})
                                  .toMoney();
        // The approved total may carry either sign, so absolute values are compared. Against
        // 100.00 settled, 99.99 approved still counts as the whole settlement and 99.98 does not.
        const Money approved = total < Money() ? -total : total;
        const Money gap = settled - approved;
        if ((gap < Money() ? -gap : gap) > *Money::parse(S("0.01"))) {
            m_ask.tell(S("错误"), partialRefundRefusal(scheme), Icon::Warning);
            return RefundResult::Refused;
        }
    }
    if (!CheckWholeSettlementRules(total))
        return RefundResult::Refused;
    const RefundResult result = PerformRefund(hooks);
    // Written for whatever PerformRefund returns, a refusal at its prompts included.
    SaveRefundEvaluation(hooks);
    return result;
}

std::optional<QString> RefundDesk::settlementAlreadyRefunded()
{
    // A short save of its own: a desk in the middle of refunding it holds the lock, so this waits
    // for that refund to end and then sees it.
    db::SaveScope check(m_db);
    // The lock comes before the search for a reversal. Another desk's refund holds this row until
    // it ends, so the second query sees the row that refund committed.
    const bool held = !m_db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jz") + m_db.dialect().forUpdate(),
                                  {{S("jz"), ChosenSettlementNo}})
                           .empty();
    const bool refunded =
        !m_db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz LIMIT 1"), {{S("jz"), ChosenSettlementNo}}).empty();
    // Nothing was written, so the rollback merely releases the lock before the insurer is
    // contacted. PerformRefund repeats the check in its own save for that reason.
    check.rollback();
    if (!held)
        return S("退款操作失败,原因:没有被冲销的单据号!");
    if (refunded)
        return S("该结算单已经退款,不能重复退款!");
    return std::nullopt;
}

RefundResult RefundDesk::PerformRefund(RefundHooks& hooks)
{
    QString auditor;
    // Both prompts come before anything is sent or locked, so leaving at either has nothing to
    // undo.
    if (!hooks.checkAuditor(auditor))
        return RefundResult::Refused;
    const std::optional<RefundApproval> approval = hooks.approvalPrompt();
    if (!approval)
        return RefundResult::Refused;
    // A verified auditor is the approver recorded; the prompt's name is then kept as a note.
    const QString approver = auditor.isEmpty() ? approval->approver.trimmed() : auditor;
    // With a verified auditor, the reason "duplicate" and a name typed at the prompt are recorded
    // as "duplicate (name)"; without one the typed name is the approver and the reason stays as
    // typed.
    const QString reason = auditor.isEmpty() || approval->approver.trimmed().isEmpty()
                               ? approval->reason.trimmed()
                               : approval->reason.trimmed() + S(" (") + approval->approver.trimmed() + u')';

    // Each charged prescription and order once, in approval order.
    QStringList prescriptions;
    std::vector<qint64> orders;
    std::vector<std::pair<qint64, qint64>> lines;   // fee line and its bill
    // One charge can stand here several times, once for each returned document, while the
    // procedures take the charged id. Returns 501 and 502 against 500 thus put 500 into the list
    // once. Fee lines keep their bill number because their procedure needs both.
    for (const ApprovedItem& a : m_approved) {
        const QString id = a.id.trimmed();
        if (id.isEmpty())
            continue;
        if (a.isPrescription()) {
            if (!prescriptions.contains(id))
                prescriptions << id;
        } else if (a.isOrder()) {
            if (std::find(orders.begin(), orders.end(), id.toLongLong()) == orders.end())
                orders.push_back(id.toLongLong());
        } else if (a.kind != S("医嘱退款")) {
            lines.push_back({id.toLongLong(), a.document.trimmed().toLongLong()});
        }
    }

    // The insurer reverses the whole insured settlement before anything is written here; its
    // accepted reversal is recorded at once, so a retry after a local failure sends none again.
    InsuredVisit visit;
    QString reversalDoc;
    // A maternity visit's "sy" kind holds for this refund only.
    struct KindRestore {
        // Restored on every way out, exceptions included, and not before the steps after the
        // commit have run.
        QString kept = session::loginIni.insuranceClient.interfaceKind;
        ~KindRestore() { session::loginIni.insuranceClient.interfaceKind = kept; }
    } restoreKind;
    const bool insured = insuredVisit();
    // The exchange-database installation refunds in the insurer's client first: nothing is sent
    // to the insurer from here, its refund batch is taken over instead.
    const bool exchangeInstallation = parameter("SF_GHDLX0", "") == u"9";
    // The settlement is locked and checked before any outside party hears of the refund: a
    // window opened before another desk refunded it stops here, and nothing is reversed twice.
    if (const std::optional<QString> refused = settlementAlreadyRefunded()) {
        hooks.showForm(S("操作失败"), *refused, S("JZDH00=%1").arg(ChosenSettlementNo));
        return RefundResult::Failed;
    }
    if (insured && !exchangeInstallation && !reverseAtInsurer(hooks, visit, reversalDoc))
        return RefundResult::Failed;
    // A bridge scheme cancels its settlement before the save too, recorded the same way.
    BridgeSchemeRefund bridge(m_db, m_ask, m_op, bridgeSchemeOf(feeClassName));
    if (!bridge.reverse(PatientId, ChosenSettlementNo))
        return RefundResult::Failed;
    // Tells whether an outside party cancelled the settlement in this attempt. fail, the bridge
    // record's error branch and lostNotice use it to warn that the cancellation stands although
    // the local refund did not.
    const bool reversedNow =
        (insured && !exchangeInstallation && !visit.skipReversal && !noInsuranceReversal) || bridge.cancelledAtScheme();
    // The refund's bill is drawn before the save: the insurer's refund batch is claimed under it,
    // and given back (its destructor) unless the refund commits.
    const qint64 newDocument = m_db.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    ExchangeRefund exchangeRefund(m_db, m_ask, m_op.id);
    const bool takesInsurerRefund = insured && exchangeInstallation && !noInsuranceReversal;
    if (takesInsurerRefund) {
        db::Connection* exchange = hooks.insuranceExchange();
        if (!exchange)
            return RefundResult::Failed;
        // The batch is claimed for this registration, settlement and approved total before the
        // save opens; without a claim the refund ends with nothing booked.
        if (!exchangeRefund.claim(*exchange, InsuranceRegNo.trimmed(), ChosenSettlementNo,
                                  Money::parse(approvedTotalText()).value_or(Money()), newDocument))
            return RefundResult::Failed;
    }
    QString settledDoc;
    // Whatever ends the save unfinished, the cashier learns the insurer's reversal stands (after
    // the rollback: it is declared before the save).
    struct LostReversalNotice {
        Ask& ask;
        bool armed;
        int exceptions = std::uncaught_exceptions();
        ~LostReversalNotice()
        {
            // Acts when an exception leaves the function. Failures that return go through fail or
            // the bridge branch, which give the notice themselves, so it is not shown twice.
            if (!armed || std::uncaught_exceptions() <= exceptions)
                return;
            // An exception escaping a destructor while another one unwinds would end the program,
            // so an error in the box is swallowed.
            try {
                ask.tell(S("提示"), ReversalStands(), Icon::Warning);
            } catch (...) {
            }
        }
    } lostNotice{m_ask, reversedNow};

    db::SaveScope save(m_db);
    const auto fail = [&](const QString& message, const QString& detail) {
        // Some callers have rolled back before they come here, so a repeated rollback must do no
        // harm. The rollback precedes the boxes, which would otherwise hold the settlement's lock
        // while they are read.
        save.rollback();
        if (!message.isEmpty())
            hooks.showForm(S("操作失败"), message, detail);
        if (reversedNow)
            m_ask.tell(S("提示"), ReversalStands(), Icon::Warning);
        return RefundResult::Failed;
    };
    // An insurer's re-settlement the save then loses is reversed again.
    const auto undoSettled = [&] {
        // The text is empty until a re-settlement has given a document, and then there is nothing
        // to reverse. Callers roll back first, so the local save is closed before the insurer is
        // asked.
        if (settledDoc.isEmpty())
            return;
        RefundInsurerHooks desk(hooks);
        InsurerReversal back(m_db, m_ask, desk, m_op.id);
        back.operation = S("门诊退款_重新结算_冲销");
        InsuredPatient patient{visit.cardNo, visit.personId, visit.insClass, visit.ruralFlag, visit.checkup, overLimit};
        if (back.send(PatientId, settledDoc, patient, S("N"), S("医保接口文件生成失败,医保操作失败!")) == ReversalSend::Failed)
            m_ask.tell(S("提示"), S("医保费用已被收过，请登陆医保端程序进行退费操作！ "));
    };
    // The settlement is locked first: a second station waits here, then finds it refunded.
    const db::ResultSet locked =
        m_db.query(S("SELECT JZDH00, FBBH00 FROM SF_JZB000 WHERE JZDH00 = :jz") + m_db.dialect().forUpdate(),
                   {{S("jz"), ChosenSettlementNo}});
    if (locked.empty())
        return fail(S("退款操作失败,原因:没有被冲销的单据号!"), S("JZDH00=%1").arg(ChosenSettlementNo));
    // A public-medical settlement refunded in the exchange-database installation enters the cost list.
    const bool publicMedical = exchangeInstallation && locked.first().integer(u"FBBH00") == 7;
    // A step writing in the save: false after the rollback and the error form, a database error
    // shown as the system's failure.
    const auto written = [&](const std::function<bool(QString&, QString&)>& write) {
        // When this returns false, fail has already run, so the caller just returns Failed and
        // must not call fail again.
        QString message, detail;
        bool done = false;
        try {
            done = write(message, detail);
        } catch (const db::DbError& e) {
            message = S("系统错误,操作失败!请查看详细信息了解错误原因!");
            detail = e.text();
        }
        if (!done)
            fail(message, detail);
        return done;
    };
    const auto publicMedicalEntered = [&] {
        // To be called after the settling procedure, because it passes NewSettlementNo. Where the
        // list does not apply it answers true without writing.
        return !publicMedical || written([&](QString& message, QString& detail) {
            return enterPublicMedicalRefund(m_db, {PatientId, patientName, ChosenSettlementNo, m_op.id, m_op.name, S("0"), S("1"), S("0")},
                                            NewSettlementNo, message, detail);
        });
    };
    // Checked again under this save's lock: the earlier check released its own, and another desk
    // may have refunded the settlement during the exchange with the insurer.
    if (!m_db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz LIMIT 1"), {{S("jz"), ChosenSettlementNo}}).empty())
        return fail(S("该结算单已经退款,不能重复退款!"), S("JZDH00=%1").arg(ChosenSettlementNo));
    const auto common = [&](db::StoredProc& p) {
        // The procedures for items and the one that settles share one new bill number and the old
        // settlement, which joins their separate calls into one refund.
        p.set(S("AS_XM0000"), patientName);
        p.set(S("AS_XB0000"), sex);
        p.set(S("AD_NEWDJH"), newDocument);
        p.set(S("AD_CZY000"), m_op.id);
        p.set(S("AS_CZYXM0"), m_op.name);
        p.set(S("AD_CZYKS0"), m_op.departmentId);
        p.set(S("AS_SHRXM0"), approver);
        p.set(S("AS_SHRYY0"), reason);
        p.set(S("AD_OLDJZD"), ChosenSettlementNo);
    };
    // A procedure has succeeded when AS_YHMSG0 comes back blank; otherwise that text and AS_SYSMSG
    // go to fail.
    const auto run = [&](db::StoredProc& p) { p.execProc(); return p.str(S("AS_YHMSG0")).trimmed().isEmpty(); };
    for (const QString& id : prescriptions) {
        db::StoredProc p(m_db, S("SP_SF_TKJZ00_CFREG0"));
        common(p);
        p.set(S("ad_BRID00"), PatientId);
        p.set(S("AS_BCCFH0"), id);
        if (!run(p))
            return fail(p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
        // Done within the save, after the procedure has accepted the prescription.
        DropWaitingDispensing(m_db, id);
    }
    for (const qint64 id : orders) {
        db::StoredProc p(m_db, S("SP_SF_TKJZ00_YJREG0"));
        common(p);
        p.set(S("ad_BRID00"), PatientId);
        p.set(S("AD_CXDJH0"), id);
        if (!run(p))
            return fail(p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
    }
    // The exchange-database installation keeps a negated copy of a refunded prescription's
    // discount records.
    if (exchangeInstallation) {
        // The time is read once, so the copies made for one refund carry the same moment.
        const QDateTime now = m_db.serverNow();
        for (const QString& id : prescriptions)
            tables::DiscountRecords::copyNegated(m_db, id, now);
    }
    for (const auto& [id, bill] : lines) {
        db::StoredProc p(m_db, S("SP_SF_TKJZ00_REG000_ADD000"));
        common(p);
        p.set(S("AD_MXID00"), id);
        p.set(S("AD_DJH000"), bill);
        if (!run(p))
            return fail(p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
    }
    // The negated copy of the scheme's record goes with the refund: a failure rolls all back.
    std::optional<BridgeSchemeRefund::Refusal> refusedItems;
    // Caught here instead of in written, because the box carries the bridge's own text; the
    // rollback and the notice otherwise match fail.
    try {
        const QDateTime now = m_db.serverNow();
        refusedItems = bridge.writeReversal(now.date().toString(S("yyyyMMdd")), now.time().toString(S("hh:mm:ss")));
    } catch (const db::DbError& e) {
        save.rollback();
        m_ask.tell(S("错误!"), bridge.recordErrorText() + e.text(), Icon::Critical);
        if (reversedNow)
            m_ask.tell(S("提示"), ReversalStands(), Icon::Warning);
        return RefundResult::Failed;
    }
    if (refusedItems)
        return fail(refusedItems->message, refusedItems->detail);
    const bool statement = parameter("SF_SFDYJSD_TK", "N") == u"Y";
    // Comes after the item procedures, once their lines are on the new bill. With statements
    // switched on, the invoice serial goes in as "0" and the invoice flag as "N".
    db::StoredProc settle(m_db, S("SP_SF_TKJZ00_REG000"));
    common(settle);
    settle.set(S("AD_JZDH00"), ChosenSettlementNo);
    settle.set(S("AS_YJJXH0"), statement ? S("0") : invoiceSerial.trimmed());
    settle.set(S("AS_SFYB00"), insured ? S("Y") : S("N"));
    settle.set(S("as_SFDYFP"), statement ? S("N") : S("Y"));
    settle.set(S("AD_FBBH00"), SettleFeeClass);
    settle.set(S("AS_YBLB00"), SettleInsClass);
    settle.set(S("AS_YBBRLB"), SettleInsPersonClass);
    if (!run(settle))
        return fail(settle.str(S("AS_YHMSG0")), settle.str(S("AS_SYSMSG")));
    // The new settlement and the payment document come from the procedure. The insurance record,
    // the payout and the steps after the commit need them.
    NewSettlementNo = settle.integer(S("AD_NEWJZH"));
    const qint64 paymentDocNo = settle.integer(S("AD_ZFDJH0"));
    if (insured) {
        try {
            if (reversedNow && !exchangeInstallation) {
                // Looks for the negative settlement that reverses the old one, as distinct from
                // the new settlement, and puts the insurer's reversal document on it.
                const qint64 back = m_db.queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :lvCXJZDH AND JZDH00 <> :lvjzdh00 "
                                                      "AND BRID00 = :lvbrid00 AND HJJE00 < 0"),
                                                    {{S("lvCXJZDH"), ChosenSettlementNo}, {S("lvjzdh00"), NewSettlementNo},
                                                     {S("lvbrid00"), PatientId}})
                                        .toInt();
                if (back != 0) {
                    m_db.exec(S("UPDATE SF_JZB000 SET YBDJH0 = :lvYBDJH0 WHERE JZDH00 = :lvJZDH00 AND BRID00 = :lvbrid00"),
                              {{S("lvYBDJH0"), reversalDoc}, {S("lvJZDH00"), back}, {S("lvbrid00"), PatientId}});
                    tables::IncomeDays::forgetSettlement(m_db, back);
                }
            }
            if (!exchangeInstallation && !noInsuranceResettle && !resettle(hooks, visit, settle, settledDoc)) {
                // Local work is rolled back first, then a re-settlement the insurer already
                // accepted is reversed. The empty texts keep fail from opening a form, while the
                // notice about the standing reversal is still given.
                save.rollback();
                undoSettled();
                return fail(QString(), QString());
            }
            if (takesInsurerRefund) {
                // Nothing is left to reverse at the insurer here: resettle is skipped in the
                // exchange-database installation, so settledDoc is empty.
                if (!written([&](QString& message, QString& detail) { return exchangeRefund.record(NewSettlementNo, message, detail); }))
                    return RefundResult::Failed;
            } else {
                RefundInsurerHooks desk(hooks);
                InsurerReversal(m_db, m_ask, desk, m_op.id).markUsed(PatientId);
            }
            // Runs for insured refunds after the insurer's part is in place, and takes both
            // settlements and the payment document. A refusal at this point must also reverse the
            // re-settlement.
            db::StoredProc payout(m_db, S("SP_SF_TKJZ00_YBZF00"));
            payout.set(S("AD_JZDH00"), ChosenSettlementNo);
            payout.set(S("AD_NEWJZH"), NewSettlementNo);
            payout.set(S("AD_ZFDJH0"), paymentDocNo);
            payout.set(S("AD_CZY000"), m_op.id);
            payout.set(S("AS_CZYXM0"), m_op.name);
            payout.set(S("AD_CZYKS0"), m_op.departmentId);
            if (!run(payout)) {
                save.rollback();
                undoSettled();
                return fail(payout.str(S("AS_YHMSG0")), payout.str(S("AS_SYSMSG")));
            }
            if (!publicMedicalEntered())
                return RefundResult::Failed;
            // The claim is kept after the commit, not before: if the commit threw, the destructor
            // would still give the batch back.
            save.commit();
            exchangeRefund.keep();
        } catch (const std::exception&) {
            // Passed on after the clean-up, so that lostNotice can inform the cashier and
            // btnOKClick's guard can write the evaluation record.
            save.rollback();
            undoSettled();
            throw;
        }
    } else {
        if (!publicMedicalEntered())
            return RefundResult::Failed;
        save.commit();
    }

    // Emptied after the commit alone; a failed refund keeps its approvals for another try.
    m_approved.clear();
    CashDifference = m_db.queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) AS ZJE000 FROM SF_BRJFB0 WHERE ZFFS00 = 1 AND JZDH00 = :lvJZDH00"),
                                     {{S("lvJZDH00"), NewSettlementNo}})
                         .toMoney();
    WalletRefundAmount = Money();
    // The refund is committed by now, so an unfinished wallet step gives RefundedStopped and not
    // Failed. Payout, e-bill and printing are then not reached.
    if (insured && !exchangeInstallation && parameter("SF_SFQYDZQB", "0") == u"1" && !RefundWalletPart(hooks))
        return RefundResult::RefundedStopped;
    if (parameter("SF_TKAZFFS", "N") == u"Y")
        payOut(hooks, paymentDocNo);
    else
        m_ask.tell(S("退款提示"), RefundClosingMessage(CashDifference, WalletRefundAmount));
    // The outcome is held back until the end, so the diagnoses below are sent even when a step
    // after the commit stopped.
    const bool whole = afterCommit(hooks, visit);
    // The visit's diagnoses go to the insurer after an insured refund; no reply is awaited.
    if (insured && interfaces::SendsInsuranceDeptCode(PatientId) && !session::chargeParameters.insurance.paramSfxmybjk) {
        const QString today = m_db.serverNow().date().toString(S("yyyyMMdd"));
        interfaces::WriteDiagnosisRequest(m_ask, interfaces::LoadVisitDiagnoses(registrationNo.trimmed(), today, today, PatientId),
                                          InsuranceRegNo.trimmed(), visit.cardNo, visit.ownCard());
    }
    return whole ? RefundResult::Refunded : RefundResult::RefundedStopped;
}

void RefundDesk::payOut(RefundHooks& hooks, qint64 paymentDocNo)
{
    // The refund booked its payout on the new settlement; the dialog shows those rows.
    PayoutSetup setup;
    setup.paymentDocNo = paymentDocNo;
    setup.patientId = PatientId;
    for (const db::Row& r : m_db.query(S("SELECT ZFFS00, ZFFSMC, ZPKHYH, ZPZH00, JFJE00 FROM SF_BRJFB0 WHERE JZDH00 = :jz ORDER BY DJH000"),
                                       {{S("jz"), NewSettlementNo}})) {
        // With a mode 1 row of -30.00 and a mode 8 row of -20.00, the difference is -50.00 and the
        // locked amount 20.00. One row of mode 19 is enough to allow a deposit.
        const int mode = int(r.integer(u"ZFFS00"));
        setup.difference += r.money(u"JFJE00");
        setup.depositAllowed = setup.depositAllowed || mode == 19;
        if (mode == 8 && r.money(u"JFJE00") < Money())
            setup.lockedAmount += -r.money(u"JFJE00");
        setup.rows.push_back({r.str(u"ZFFSMC"), mode == 8 ? r.str(u"ZPKHYH") : S("人民币"), r.money(u"JFJE00"), r.str(u"ZPZH00")});
    }
    // Replaces the figure PerformRefund took from mode 1 rows with the sum over the modes, and
    // does so even when the dialog is not opened.
    CashDifference = setup.difference;
    setup.lockedRows = std::max(1, int(setup.rows.size()));
    if (setup.difference == Money() || setup.rows.empty())
        return;
    hooks.payOut(setup);
}

bool RefundDesk::afterCommit(RefundHooks& hooks, const InsuredVisit& visit)
{
    // The e-bill call of this refund: its operation, key, result and whether paper follows.
    struct {
        int OperationCode = 0;
        qint64 PatientId = 0, SettlementNo = 0, InvoiceId = 0;
        QString InvoiceNoText;
        int CallResult = 0;
        QString PrintPaperInvoice = QStringLiteral("Y");
    } a;
    invoice::EBillService bills(m_db, m_ask, m_op);
    // What follows the commit never undoes it: a failure stops the rest and says what is left.
    try {
        if (m_billMode >= 0) {
            // Mode 0 issues with operation 0 and prints no paper; the other modes use operation 1
            // and go on to printing. Below 0 no e-bill is issued and paper keeps its default "Y".
            a.OperationCode = m_billMode == 0 ? 0 : 1;
            a.PatientId = PatientId;
            a.SettlementNo = NewSettlementNo;
            a.InvoiceId = bills.GetSettlementInvoiceId(PatientId, NewSettlementNo);
            a.InvoiceNoText = invoiceSerial.trimmed();
            a.CallResult = bills.CallBillService(a.InvoiceNoText, a.OperationCode, PatientId, NewSettlementNo, a.InvoiceId, 0);
            // A result other than 0 stops before the flags are updated and before the old invoice
            // is voided.
            if (a.CallResult != 0) {
                m_ask.tell(S("提示"), S("退款已完成,新结算单的电子票据开具失败,请在票据发送记录中重新开具并作废原票据!"), Icon::Warning);
                return false;
            }
            bills.UpdateBillServiceFlags(a.InvoiceNoText, a.OperationCode, PatientId, NewSettlementNo, a.InvoiceId, 0);
            a.PrintPaperInvoice = a.OperationCode == 0 ? S("N") : S("Y");
        }
        if (a.PrintPaperInvoice == u"Y" &&
            !PrintRefundDocuments(hooks, visit, insuredVisit() && parameter("SF_GHDLX0", "") != u"9"))
            return true;
        // An old invoice is voided where the invoicing system or the bill service is in use and
        // refunds do not print statements; otherwise the work ends here as complete.
        if (!(invoice::InvoicingSystemOn() || m_billMode >= 0) || parameter("SF_SFDYJSD_TK", "N") != u"N")
            return true;
        const db::ResultSet old = m_db.query(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJZT00 = '1' AND OLDPJH = :lvOLDPJH"),
                                             {{S("lvOLDPJH"), ChosenSettlementNo}});
        if (old.empty()) {
            m_ask.tell(S("错误"), S("找不到对应要作废的票据!,SF_PJSYQK.OLDPJH") + QString::number(ChosenSettlementNo));
            return false;
        }
        const QString oldSerial = old.first().str(u"PJXH00").trimmed();
        // Without a bill service the invoicing system voids the old serial, and that ends the
        // work; the service calls below are for modes from 0 up.
        if (m_billMode < 0) {
            if (!invoice::InvoicingSystem(m_db, m_ask, m_op)
                     .VoidInvoiceInInvoicingSystem(parameter("SF_KP_MZFPDYPLBH", ""), oldSerial, NewSettlementNo)) {
                m_ask.tell(S("提示"), S("开票系统作废票据失败！"));
                return false;
            }
            return true;
        }
        // Voiding follows the mode that issued: operation 2 belongs to mode 0, and 12 to the
        // others.
        a.OperationCode = m_billMode == 0 ? 2 : 12;
        a.SettlementNo = NewSettlementNo;
        a.InvoiceId = bills.GetSettlementInvoiceId(PatientId, NewSettlementNo);
        a.InvoiceNoText = oldSerial;
        a.CallResult = bills.CallBillService(oldSerial, a.OperationCode, PatientId, NewSettlementNo, a.InvoiceId, 0);
        if (a.CallResult != 0) {
            m_ask.tell(S("提示"), S("退款已完成,原电子票据作废失败,请在票据发送记录中重新作废!"), Icon::Warning);
            return false;
        }
        bills.UpdateBillServiceFlags(oldSerial, a.OperationCode, PatientId, NewSettlementNo, a.InvoiceId, 0);
    } catch (const std::exception& e) {
        // An exception leaving here could set off lostNotice, still alive in PerformRefund, and
        // tell the cashier that the committed refund is unfinished. Turned into a message and
        // false, it is reported as RefundedStopped.
        m_ask.tell(S("提示"), S("退款已完成,之后的处理失败:") + QString::fromUtf8(e.what()), Icon::Warning);
        return false;
    }
    return true;
}

} // namespace his::refunds
