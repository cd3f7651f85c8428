/*
 * Finds a patient's deposit account, loads it into the settlement form and works out the fees
 * still to be settled. The searches by card and by record number meet in searchAccounts; a single
 * hit goes through chooseAccount to loadPatientAccount, which fills the patient, insurance and
 * date fields and ends in loadUnsettledFees. That step narrows the fees by registration and
 * disease, then fills the totals and the item list. The steps hand values on through m_form and
 * the member fields, so the account type and patient id must be set first, then the insurance
 * data, then the selection.
 */
#include "SettlementAccount.h"
#include "server/tables/ReceiptBooks.h"

#include "platform/core/Text.h"
#include "common/engine/DateConversions.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::settle {

namespace {

// The accounts of the window's class, without the patient clause.
const QString AccountSearch = QStringLiteral(
    "SELECT B.JFLBID, B.JFLBMC, A.BRID00, A.KHRQ00 FROM SF_BRZHXX A JOIN BM_BRJFLB B ON A.JFLBID = B.JFLBID "
    "WHERE COALESCE(A.SFDJ00, '0') <> '2' AND A.JFLBID = :lvJFLBID");

} // namespace

// Parts that are not whole numbers are dropped without a message, while order and duplicates are
// kept: "3, 7,x,,3" gives 3, 7, 3. An empty text gives an empty list.
std::vector<qint64> feeClassList(const QString& list)
{
    std::vector<qint64> classes;
    for (const QString& part : list.split(u',')) {
        bool ok = false;
        const qint64 n = part.trimmed().toLongLong(&ok);
        if (ok)
            classes.push_back(n);
    }
    return classes;
}

SettlementAccount::SettlementAccount(db::Connection& db, session::Operator op) : m_db(db), m_operator(std::move(op))
{
    m_selection = selectionFromParameters();
}

// The day is the database server's, so a station with a wrong clock still settles on the same date
// as the others.
QDate SettlementAccount::today() const
{
    return m_db.serverNow().date();
}

// Rests on the YBID00 that loadPatientAccount reads, so it has a meaning for the current patient
// only after that query.
bool SettlementAccount::insured() const
{
    return !text::isBlankOrZero(m_insuranceId);
}

// Has to be called before the load to have an effect: if either text is not empty,
// loadUnsettledFees passes "Y" to the choice of the special disease.
void SettlementAccount::setChargedDocuments(const QString& prescriptions, const QString& slips)
{
    m_chargedPrescriptionNos = prescriptions;
    m_chargedSlipNos = slips;
}

// Sets the form up before a patient is chosen. The dates are only a start, since
// loadPatientAccount moves fromDate to the account's opening day, and for an insured patient it
// also replaces clearEnabled.
void SettlementAccount::prepare()
{
    m_form.fromDate = m_form.toDate = today();
    const QString kind = session::chargeParameters.settle.fyjsmr0;
    m_form.kind = kind == u"1" ? SettleKind::Clear : kind == u"2" ? SettleKind::ReturnCard : SettleKind::Keep;
    m_patientId = 0;
    // The same two settings supply the fee classes that findByRecord searches in, so the search is
    // offered when at least one of them is set.
    m_form.recordSearchAvailable = session::chargeParameters.patients.paramXtBrbykfb != 0 || session::chargeParameters.patients.paramCkbrablhjs != u"0";
    if (session::chargeParameters.numberBooks.autoReceiptNo == u"1") {
        m_form.invoiceNoReadOnly = true;
        const auto book = tables::ReceiptBooks::currentBook(m_db, QString(tables::ReceiptBooks::Invoices), m_operator.id);
        // "0" stands for no number. Without a current book the field is read-only and shows "0",
        // and the book state is empty.
        m_form.invoiceNo = book ? book->number.trimmed() : QStringLiteral("0");
        m_invoiceBookIssued = book ? book->billState : QString();
    } else {
        m_form.invoiceNoReadOnly = false;
        m_form.invoiceNo = QStringLiteral("0");
    }
    m_form.unitLimitVisible = session::chargeParameters.settle.mzjssfkycztydw == u"Y";
    m_form.overLimitEnabled = session::chargeParameters.insurance.paramSfxmybjk;
    m_form.clearEnabled = session::chargeParameters.settle.enableSettleClear == u"Y";
}

// The account type is not passed in: the load uses the m_accountType already held. The disease
// code goes back to the preset, so that one chosen for the previous patient does not carry over.
void SettlementAccount::loadPatient(qint64 patientId, Ask& ask, SettleChoosers& choosers)
{
    m_patientId = patientId;
    m_form.walletTopUpAmount = Money();
    m_settleDiseaseCode = m_presetDiseaseCode;
    loadPatientAccount(ask, choosers);
}

void SettlementAccount::closeLists()
{
    m_form.items.clear();
    m_form.itemsOpen = false;
}

// Drops what was worked out for the old selection without querying anything. The form counts as
// not loaded until loadUnsettledFees has run again.
void SettlementAccount::selectionChanged()
{
    closeLists();
    m_form.total = m_form.cash = m_form.account = m_form.other = QStringLiteral("0.00");
    m_form.loaded = false;
}

// The typed card and registration numbers stay, so a search can be corrected and repeated. The
// amounts become blank here, whereas selectionChanged sets them to "0.00" and keeps the patient.
void SettlementAccount::clearPatient()
{
    m_patientId = 0;
    m_form.recordNo.clear();
    m_form.name.clear();
    m_form.sex.clear();
    m_form.total.clear();
    m_form.cash.clear();
    m_form.account.clear();
    m_form.other.clear();
    m_form.accountClassName.clear();
    m_form.cashBalance.clear();
    m_form.transferBalance.clear();
    m_form.allowedArrears.clear();
    m_form.loaded = false;
    closeLists();
}

// No hit clears the patient and gives the message passed in; one hit is loaded at once. With
// several hits nothing is loaded and m_patientId stays 0 until the caller passes the chosen row to
// chooseAccount. Loaded says that one account was found; loadUnsettledFees may still have stopped
// with a message of its own.
SearchOutcome SettlementAccount::searchAccounts(const QString& sql, const db::Params& params, const QString& caption,
                                                const QString& notFound, Ask& ask, SettleChoosers& choosers)
{
    m_patientId = 0;
    const db::ResultSet accounts = m_db.query(sql, params);
    if (accounts.empty()) {
        clearPatient();
        return {SearchOutcome::Kind::Message, caption, notFound, {}, SettleFocus::ReadCard};
    }
    m_accountCount = accounts.size();
    if (accounts.size() > 1)
        return {SearchOutcome::Kind::Choose, {}, {}, accounts, SettleFocus::AccountList};
    chooseAccount(accounts.first(), ask, choosers);
    return {SearchOutcome::Kind::Loaded, {}, {}, {}, SettleFocus::InvoiceItems};
}

// The registration number only narrows the accounts of a card and is not enough alone. The two
// checks differ in their message: the first is for both fields empty, the second for a
// registration number without a card.
SearchOutcome SettlementAccount::findByCard(Ask& ask, SettleChoosers& choosers)
{
    const QString card = m_form.cardNo.trimmed();
    const QString reg = m_form.registrationNo.trimmed();
    if (card.isEmpty() && reg.isEmpty())
        return {SearchOutcome::Kind::Message, QStringLiteral("非法操作"),
                QStringLiteral("请先输入病人就诊卡号或病人挂号号,再进行操作!"), {}, SettleFocus::CardNo};
    if (card.isEmpty())
        return {SearchOutcome::Kind::Message, QStringLiteral("非法操作"), QStringLiteral("非法操作,请先读卡后,再进行本操作!"),
                {}, SettleFocus::CardNo};
    QString sql = AccountSearch
        + QStringLiteral(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :lvICKH00 AND ZT0000 = '1')");
    db::Params params = {{QStringLiteral("lvJFLBID"), m_accountType}, {QStringLiteral("lvICKH00"), m_form.cardNo}};
    if (!text::isBlankOrZero(reg)) {
        sql += QStringLiteral(" AND A.BRID00 IN (SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :lvGHH000)");
        params.emplace_back(QStringLiteral("lvGHH000"), reg);
    }
    return searchAccounts(sql + QStringLiteral(" ORDER BY A.BRID00"), params, QStringLiteral("该卡不存在"),
                          QStringLiteral("系统查找不到该卡对应的病人预交金账户信息！"), ask, choosers);
}

SearchOutcome SettlementAccount::findByRecord(Ask& ask, SettleChoosers& choosers)
{
    const QString record = m_form.recordNo.trimmed();
    const QString reg = m_form.registrationNo.trimmed();
    // Without a number to search for, or with the search switched off, the fees of the current
    // patient are loaded again with the dates now in the form.
    if ((record.isEmpty() && reg.isEmpty()) || !m_form.recordSearchAvailable) {
        loadUnsettledFees(ask, choosers);
        return {SearchOutcome::Kind::Loaded, {}, {}, {}, SettleFocus::None};
    }
    // The fee classes that may be found without a card, each bound.
    QStringList classes = {QStringLiteral(":xtbrbykfb")};
    db::Params params = {{QStringLiteral("lvJFLBID"), m_accountType},
                         {QStringLiteral("xtbrbykfb"), session::chargeParameters.patients.paramXtBrbykfb}};
    // Each class gets its own placeholder: a setting of "3,7" adds :fb0 and :fb1 and gives "IN
    // (:xtbrbykfb,:fb0,:fb1)". As the first one is there from the start, the list cannot be empty.
    int n = 0;
    for (qint64 feeClass : feeClassList(session::chargeParameters.patients.paramCkbrablhjs)) {
        const QString name = QStringLiteral("fb%1").arg(n++);
        classes << u':' + name;
        params.emplace_back(name, feeClass);
    }
    // The subquery stays open until the bracket before ORDER BY, because the conditions on r and p
    // are valid only inside it. The fee class of the registration counts before that of the
    // patient.
    QString sql = AccountSearch
        + QStringLiteral(" AND A.BRID00 IN (SELECT r.BRID00 FROM SF_BRXXB0 r JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00 "
                         "WHERE COALESCE(r.FBBH00, p.FBBH00) IN (")
        + classes.join(u',') + u')';
    if (!text::isBlankOrZero(record)) {
        sql += QStringLiteral(" AND p.BRBLH0 = :lvBRBLH0");
        params.emplace_back(QStringLiteral("lvBRBLH0"), record);
    }
    if (!text::isBlankOrZero(reg)) {
        sql += QStringLiteral(" AND r.GHH000 = :lvGHH000");
        params.emplace_back(QStringLiteral("lvGHH000"), reg);
    }
    sql += QStringLiteral(") ORDER BY A.BRID00");
    return searchAccounts(sql, params, QStringLiteral("该病人不存在"), QStringLiteral("系统查找不到该病人预交金账户信息！"), ask,
                          choosers);
}

// Also the second half of a search that ended in Choose. Both keys are taken from the row, since
// one patient can have accounts of different types, and loadPatientAccount reads the two fields.
void SettlementAccount::chooseAccount(const db::Row& account, Ask& ask, SettleChoosers& choosers)
{
    m_accountType = account.integer(u"JFLBID");
    m_patientId = account.integer(u"BRID00");
    loadPatientAccount(ask, choosers);
}

// Loads in dependent steps: the account and patient row gives the fee class and insurance
// category, these find the insurance centre, and both decide which options the form offers. The
// date range is settled last, just before loadUnsettledFees uses it.
void SettlementAccount::loadPatientAccount(Ask& ask, SettleChoosers& choosers)
{
    using namespace interfaces;
    // Set back first, because the queries below fill these two only when they find a row.
    m_categoryC = false;
    m_ruralCoopFlag = QStringLiteral("0");
    const db::ResultSet account = m_db.query(
        QStringLiteral("SELECT A.KHRQ00, A.XJYE00, A.ZZYE00, A.YXQFJE, B.JFLBMC, C.BRBLH0, C.BRXM00, C.BRXB00, C.BRCSRQ, "
                       "C.FBBH00, C.YBLB00, C.YBID00, C.YBKH00, C.BRZJBH, C.YBBRLB, C.BRZTQK, C.SFSY00, D.FBMC00, E.YBMC00 "
                       "FROM SF_BRZHXX A JOIN BM_BRJFLB B ON A.JFLBID = B.JFLBID JOIN BM_BRXXB0 C ON A.BRID00 = C.BRID00 "
                       "JOIN BM_BRFBB0 D ON C.FBBH00 = D.FBBH00 JOIN IC_YBBRLB E ON C.FBBH00 = E.FBBH00 AND C.YBLB00 = E.YBLB00 "
                       "WHERE COALESCE(A.SFDJ00, '0') <> '2' AND A.BRID00 = :lvBRID00 AND A.JFLBID = :lvJFLBID"),
        {{QStringLiteral("lvBRID00"), m_patientId}, {QStringLiteral("lvJFLBID"), m_accountType}});
    if (!account.empty()) {
        const db::Row& r = account.first();
        const QString opened = r.str(u"KHRQ00").trimmed();
        // The range starts on the day the account was opened, so that older open fees are
        // included; a blank opening date falls back to today.
        m_form.fromDate = opened.isEmpty() ? today() : common::YmdToDate(opened).date();
        m_form.feeClassName = r.str(u"FBMC00");
        m_form.age = common::GetAgeTextShort(r.str(u"BRCSRQ"), today());
        m_form.accountClassName = r.str(u"JFLBMC");
        m_form.cashBalance = r.money(u"XJYE00").toString(2);
        m_form.transferBalance = r.money(u"ZZYE00").toString(2);
        m_form.allowedArrears = r.money(u"YXQFJE").toString(2);
        m_feeClass = r.integer(u"FBBH00");
        m_idDocumentNo = r.str(u"BRZJBH");
        m_form.recordNo = r.str(u"BRBLH0");
        m_form.name = r.str(u"BRXM00");
        m_form.sex = r.str(u"BRXB00");
        m_insCardNo = r.str(u"YBKH00");
        m_insuranceId = r.str(u"YBID00");
        m_insClass = r.str(u"YBLB00");
        m_insPatientCategory = r.str(u"YBBRLB").trimmed();
        m_patientInsName = r.str(u"YBMC00");
        m_patientState = r.str(u"BRZTQK");
        m_maternityFlag = r.str(u"SFSY00");
    }
    // One site checks the unbilled prescriptions only when the card is taken back.
    m_checkUnbilledPrescriptions = !(session::gHospitalId == u"970517" && m_form.kind != SettleKind::ReturnCard);

    // This value is shared by the whole session. It is emptied so that the "sy" of an earlier
    // patient does not stay; loadUnsettledFees sets it again where maternity insurance applies.
    session::loginIni.insuranceClient.interfaceKind.clear();
    // A preset of "1" or "0" wins over the patient's own flag, and any other preset leaves the
    // flag to decide. This is provisional: loadUnsettledFees can still tick or clear the box.
    m_form.maternityChecked = m_maternityPreset == u"1"   ? true
                              : m_maternityPreset == u"0" ? false
                                                           : m_maternityFlag == u"1";
    m_splitDiseaseKeys = UsesSingleDiseaseKeys(m_patientId);
    m_form.chargeCountVisible = session::chargeParameters.insurance.paramSfxmybjk && m_feeClass == 3;

    const db::ResultSet centre = m_db.query(
        QStringLiteral("SELECT YBMC00, YBZXLB, SFXNH0 FROM IC_YBBRLB WHERE YBLB00 = :lvYBLB00 AND FBBH00 = :lvFBBH00"),
        {{QStringLiteral("lvYBLB00"), m_insClass.trimmed()}, {QStringLiteral("lvFBBH00"), m_feeClass}});
    if (!centre.empty()) {
        m_insCentreName = centre.first().str(u"YBMC00").trimmed();
        m_insCentreClass = centre.first().str(u"YBZXLB").trimmed();
        m_ruralCoopFlag = centre.first().str(u"SFXNH0").trimmed();
    }
    m_categoryC = m_insPatientCategory == u"C";

    const QString kindName = m_db.queryValue(QStringLiteral("SELECT TBLBMC FROM VW_BM_BRXXB2 WHERE BRID00 = :lvBRID00"),
                                             {{QStringLiteral("lvBRID00"), m_patientId}})
                                 .toString();
    m_form.captionSuffix = kindName.isEmpty() ? QString() : QStringLiteral(",类别:") + kindName;

    // "0" means no registration, and undispensedOnLastInvoice then leaves out its condition on the
    // registration number.
    m_insSerialNo = m_settleRegNo = QStringLiteral("0");
    m_form.returnCardEnabled = session::chargeParameters.settle.zfjssfyxqzhtk;
    m_form.noInsuranceVisible = false;
    if (insured()) {
        m_form.preSettleVisible = !session::chargeParameters.insurance.settleImmediately;
        const bool ownShown = session::chargeParameters.insurance.showPartialInsurance == u"Y" || m_categoryC;
        // A preset patient sees the box even when the setting hides it for others. That is the
        // case when the card number equals the insurance id or the centre is flagged "1" in
        // SFXNH0.
        const bool preset = m_insCardNo == m_insuranceId || m_ruralCoopFlag == u"1";
        m_form.noInsuranceVisible = ownShown || preset;
        if (preset)
            m_form.noInsuranceChecked = session::parameterValue(QStringLiteral("SF_SFXNHBFSYBBDG"), QStringLiteral("N")) == u"N";
        // Comes after the preset so that category C wins over the parameter. A special disease
        // found in loadUnsettledFees clears the tick again.
        if (m_categoryC)
            m_form.noInsuranceChecked = true;
        // For an insured patient one setting governs both ways of closing the account, replacing
        // the values from prepare and from the line for returnCardEnabled above.
        m_form.clearEnabled = m_form.returnCardEnabled = session::chargeParameters.settle.ybjssfyxqzhtk;

        QString latest = QStringLiteral("SELECT MAX(GHID00) AS GHID00 FROM SF_BRXXB0 A WHERE A.BRID00 = :lvBrid00 AND A.LBBH00 = :lvLBBH00");
        db::Params params = {{QStringLiteral("lvBrid00"), m_patientId}, {QStringLiteral("lvLBBH00"), m_accountType}};
        // A typed registration number limits the search to that registration; otherwise the
        // highest GHID00 of the patient in this account type is taken.
        if (!text::isBlankOrZero(m_form.registrationNo)) {
            latest += QStringLiteral(" AND A.GHH000 = :lvGHH000");
            params.emplace_back(QStringLiteral("lvGHH000"), m_form.registrationNo.trimmed());
        }
        m_latestRegId = m_db.queryValue(latest, params).toInt();
        // The join to open bills can repeat the registration once per bill, and MAX folds the
        // copies into one. As there is no GROUP BY, one row comes back even when nothing matches,
        // and YBLSH0 is then "0".
        const db::ResultSet reg = m_db.query(
            QStringLiteral("SELECT COALESCE(MAX(A.YBGHH0), '0') AS YBLSH0, MAX(C.BMMC00) AS GHKSMC, MAX(D.LBMC00) AS GHLBMC, "
                           "MAX(A.GHH000) AS GHH000 FROM SF_BRXXB0 A JOIN SF_BRFY00 B ON A.BRID00 = B.BRID00 "
                           "AND A.LBBH00 = B.JFLBID AND B.JZDH00 = 0 JOIN BM_BMBM00 C ON A.GHKS00 = C.BMBH00 "
                           "LEFT JOIN BM_GHLBB0 D ON A.GHLB00 = D.LBBH00 WHERE A.GHID00 = :lvGHID00"),
            {{QStringLiteral("lvGHID00"), m_latestRegId}});
        if (!reg.empty()) {
            m_insSerialNo = reg.first().str(u"YBLSH0");
            m_regDeptName = reg.first().str(u"GHKSMC");
            m_regClassName = reg.first().str(u"GHLBMC");
            m_insRegNo = reg.first().str(u"GHH000");
        }
    }
    // When settlement is not immediate this call has the last word, for uninsured patients too,
    // and overwrites the value set in the insured branch.
    if (!session::chargeParameters.insurance.settleImmediately)
        m_form.preSettleVisible = CanPreSettleInsurance(m_feeClass, m_patientId);
    m_form.itemQueryVisible = session::chargeParameters.feeDesk.useItemQueryInterface == u"Y" && m_feeClass == 3;

    if (session::chargeParameters.settle.mzjstsny) {
        // Decides only which button is preselected: No for patients outside fee class 3 unless the
        // parameter is "Y", otherwise Yes.
        const bool selfPayDefaultsNo =
            m_feeClass != 3 && session::parameterValue(QStringLiteral("SF_FYJSZFBRTSMRZ"), QStringLiteral("N")) != u"Y";
        const bool todayOnly = ask.yes(QStringLiteral("结算确认"),
                                       QStringLiteral("是否只结算本日的费用?\n\rY:结算本日, N:结算所有费用"),
                                       selfPayDefaultsNo ? Answer::No : Answer::Yes);
        // Yes limits both ends to today. No keeps the start set from the account's opening day and
        // moves only the end to today.
        if (todayOnly)
            m_form.fromDate = m_form.toDate = today();
        else
            m_form.toDate = today();
    }
    loadUnsettledFees(ask, choosers);
}

// Works out the amounts again but leaves the item list, the focus and the loaded flag as they are.
void SettlementAccount::refreshTotals()
{
    applyTotals(fees().totals());
}

// A missing total or other amount is shown blank instead of as zero. loadUnsettledFees fills a
// blank total afterwards, while refreshTotals leaves it blank.
void SettlementAccount::applyTotals(const SettleTotals& t)
{
    auto text = [](const std::optional<Money>& m) { return m ? m->plainText() : QString(); };
    m_form.total = text(t.total);
    m_form.other = text(t.other);
    m_form.cash = t.cashShown().plainText();
    m_form.account = t.accountShown().plainText();
}

// Looks only at the highest JZDH00 among the patient's bills dated within the form's range, both
// ends included. If invoices 501 and 507 fall in it, a waiting prescription on 501 goes unnoticed.
// It reads m_settleRegNo, which therefore has to be set beforehand, and returns false when there
// is no earlier invoice.
bool SettlementAccount::undispensedOnLastInvoice(qint64 patientId)
{
    QString sql = QStringLiteral("SELECT MAX(JZDH00) FROM SF_BRFY00 WHERE BRID00 = :lvBRID00 AND JZDH00 <> 0 "
                                 "AND CZRQ00 >= :lvCZRQ00 AND CZRQ00 <= :lvCZRQ01");
    db::Params params = {{QStringLiteral("lvBRID00"), patientId},
                         {QStringLiteral("lvCZRQ00"), ymd(m_form.fromDate)},
                         {QStringLiteral("lvCZRQ01"), ymd(m_form.toDate)}};
    if (!text::isBlankOrZero(m_settleRegNo)) {
        sql += QStringLiteral(" AND MZH000 = :lvGHH000");
        params.emplace_back(QStringLiteral("lvGHH000"), m_settleRegNo.trimmed());
    }
    const qint64 last = m_db.queryValue(sql, params).toInt();
    if (last == 0)
        return false;
    return m_db.queryValue(QStringLiteral("SELECT COUNT(1) FROM SF_BRFY00 a JOIN YF_MZCF00 b ON a.DJH000 = b.DJH000 "
                                          "WHERE a.JZDH00 = :lvJZDH00 AND a.BRID00 = :lvBRID00 AND b.CFZT00 = '1'"),
                           {{QStringLiteral("lvJZDH00"), last}, {QStringLiteral("lvBRID00"), patientId}})
               .toInt()
        > 0;
}

// Goes by the sum, not by the number of settlements: entries of 50 and -50 add up to zero and
// bring no notice.
void SettlementAccount::noticeSettledToday(Ask& ask)
{
    const Money sum = m_db.queryValue(QStringLiteral("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_JZB000 "
                                                     "WHERE BRID00 = :lvBRID00 AND JZRQ00 = :lvJZRQ00"),
                                      {{QStringLiteral("lvBRID00"), m_patientId}, {QStringLiteral("lvJZRQ00"), ymd(today())}})
                          .toMoney();
    if (sum > Money())
        ask.tell(QStringLiteral("提示"), QStringLiteral("该病人当天已结算过，总费用") + sum.plainText());
}

// Runs in a fixed order: registration, special disease, maternity, selection mode, totals, items.
// Each step feeds the later ones, and several can end the load early with a message or a cancelled
// choice, so code that must run on every load belongs before the first return.
void SettlementAccount::loadUnsettledFees(Ask& ask, SettleChoosers& choosers)
{
    using namespace interfaces;
    m_form.diseaseName.clear();
    m_focus = SettleFocus::None;
    const db::ResultSet patient = m_db.query(
        QStringLiteral("SELECT a.FBBH00, a.BRID00, b.YBZXLB FROM BM_BRXXB0 a JOIN IC_YBBRLB b ON a.YBLB00 = b.YBLB00 "
                       "AND a.FBBH00 = b.FBBH00 WHERE a.BRID00 = :lvBRID00"),
        {{QStringLiteral("lvBRID00"), m_patientId}});
    // The fee class is read afresh here because findByRecord can come straight to this method. If
    // the patient is not found, class and id both become 0.
    const qint64 feeClass = patient.empty() ? 0 : patient.first().integer(u"FBBH00");
    m_patientId = patient.empty() ? 0 : patient.first().integer(u"BRID00");
    const QString from = ymd(m_form.fromDate), to = ymd(m_form.toDate);

    // The registration the settlement is limited to.
    if (m_form.registrationNo.trimmed().isEmpty()
        && ((feeClass == 3 && SettlesPerRegistration(m_patientId)) || (feeClass == 1 && session::chargeParameters.settle.ptbrsfaghhjs))) {
        // Finds the registrations with open bills in the date range. Bills carrying
        // PlaceholderBillDate count whatever the range is, so they are not lost when only today is
        // settled.
        const db::ResultSet regs = m_db.query(
            QStringLiteral("SELECT * FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL "
                           "AND EXISTS (SELECT 1 FROM SF_BRFY00 b WHERE ((b.CZRQ00 >= :lvCZRQ00 AND b.CZRQ00 <= :lvCZRQ1) "
                           "OR b.CZRQ00 = :lvPlaceholder) AND A.GHID00 = b.MZID00 AND b.JZDH00 = 0 AND b.BRID00 = :lvBRID00) "
                           "AND A.BRID00 = :lvBRID00 ORDER BY A.GHID00"),
            {{QStringLiteral("lvCZRQ00"), from},
             {QStringLiteral("lvCZRQ1"), to},
             {QStringLiteral("lvPlaceholder"), PlaceholderBillDate},
             {QStringLiteral("lvBRID00"), m_patientId}});
        // With none or one there is nothing to ask. The number found is written to the form, so a
        // later load finds the field filled and skips this step unless the caller empties it.
        if (regs.size() < 2) {
            m_form.registrationNo = regs.empty() ? QString() : regs.first().str(u"GHH000");
            m_form.refundMark = regs.empty() ? QString() : regs.first().str(u"THBZ00");
        } else {
            // Cancelling the choice ends the load here, before the selection, totals and items are
            // touched.
            const std::optional<QString> chosen = choosers.pickRegistration(regs);
            if (!chosen)
                return;
            m_form.registrationNo = *chosen;
            for (const db::Row& r : regs)
                if (r.str(u"GHH000") == *chosen)
                    m_form.refundMark = r.str(u"THBZ00");
        }
    }
    // From here on "0" stands for no limit to one registration, both in the selection and in
    // undispensedOnLastInvoice.
    m_settleRegNo = m_form.registrationNo.trimmed().isEmpty() ? QStringLiteral("0") : m_form.registrationNo.trimmed();

    if (feeClass == 99) {
        ask.tell(QStringLiteral("提示"), QStringLiteral("单位体检非此处结算"), Icon::Warning);
        return;
    }

    int diseaseCount = 0;
    // Special diseases matter only for fee class 3 with the setting on. In all other cases the
    // earlier choice is wiped, and diseaseCount stays 0, which leads to mode 0 below.
    if (feeClass != 3 || session::chargeParameters.insurance.settleBySpecialDisease != u"Y") {
        m_specialDisease = {};
        m_settleDiseaseCode.clear();
        m_diseaseChosen = false;
        m_form.diseaseName.clear();
    } else {
        m_specialDisease = {};
        const QString reg = m_form.registrationNo.trimmed();
        const bool fromFeeWindow = !m_chargedPrescriptionNos.isEmpty() || !m_chargedSlipNos.isEmpty();
        m_specialDisease = choosers.chooseBillSpecialDisease(reg, m_insCentreClass, from, to,
                                                             fromFeeWindow ? QStringLiteral("Y") : QStringLiteral("N"),
                                                             m_presetDiseaseCode, m_patientId);
        m_diseaseChosen = m_specialDisease.chosen;
        diseaseCount = CountBillSpecialDiseases(reg, from, to, m_patientId);
        // Settling under a special disease goes through the insurance, so the tick that
        // loadPatientAccount may have set is removed.
        if (!m_specialDisease.code.isEmpty())
            m_form.noInsuranceChecked = false;
    }
    m_form.diseaseName = m_specialDisease.pending;

    // Maternity insurance.
    auto noMaternity = [&] {
        session::loginIni.insuranceClient.interfaceKind.clear();
        m_form.maternityChecked = m_form.maternityVisible = false;
    };
    if (feeClass != 3) {
        noMaternity();
    } else if (session::loginIni.insuranceClient.interfaceKindUpper == u"SY") {
        // A station set to "SY" treats each patient of fee class 3 as a maternity case, without
        // asking MaternityInsuranceApplies.
        session::loginIni.insuranceClient.interfaceKind = QStringLiteral("sy");
        m_form.maternityChecked = m_form.maternityVisible = true;
    } else {
        if (MaternityInsuranceApplies(m_patientId)) {
            session::loginIni.insuranceClient.interfaceKind = QStringLiteral("sy");
            m_form.maternityVisible = true;
            // Only ever adds the tick. With another disease the box keeps what loadPatientAccount
            // made of the preset and the patient's flag.
            if (IsMaternityDisease(m_specialDisease.code))
                m_form.maternityChecked = true;
        } else {
            noMaternity();
        }
    }

    // The selection mode.
    int mode = 0;
    // Without a chosen disease the mode stays 0. Otherwise the parameter decides: "3" gives 3, "7"
    // gives 0, and the default "2" gives 2 with several diseases but 0 with a single one. The
    // comparison with "5" is one of text, and the bounds keep the result between 0 and 4.
    if (diseaseCount != 0 && m_diseaseChosen) {
        const QString type = session::parameterValue(QStringLiteral("SF_TSBZJSLX"), QStringLiteral("2")).trimmed();
        if (type >= QStringLiteral("5") || (diseaseCount == 1 && type == u"2"))
            mode = 0;
        else
            mode = qBound(0, type.toInt(), 4);
    }
    m_diseaseSettleMode = mode;

    // Built anew on each load, so that no limit from the previous patient or date range survives
    // in it.
    m_selection = selectionFromParameters();
    m_selection.patientId = m_patientId;
    m_selection.accountType = m_accountType;
    m_selection.fromDate = from;
    m_selection.toDate = to;
    m_selection.registrationNo = m_settleRegNo;
    m_selection.mode = mode;
    m_selection.diseaseCode = m_specialDisease.pending;
    UnsettledFees fees(m_db, m_selection);
    applyTotals(fees.totals());
    // Read back after the totals, so that the member holds the selection as the fees object leaves
    // it.
    m_selection = fees.selection();

    // Needs the dates and m_settleRegNo from above. When it stops the load the totals are already
    // on the form, but the item list has not been filled.
    if (insured() && session::chargeParameters.settle.sfpdybCf0000 && undispensedOnLastInvoice(m_patientId)) {
        ask.tell(QStringLiteral("栖梧软件提示您"), QStringLiteral("该病人上一张发票有未发药的处方,请病人到药房发药后再做结算!"));
        m_focus = SettleFocus::CardNo;
        return;
    }
    // applyTotals can leave the total blank; the form shows zero instead, and the total is parsed
    // just below for the item list.
    if (m_form.cash.trimmed().isEmpty())
        m_form.cash = QStringLiteral("0.00");
    if (m_form.total.trimmed().isEmpty())
        m_form.total = QStringLiteral("0.00");
    if (session::chargeParameters.settle.ybbrjssftsdtjsfy && insured())
        noticeSettledToday(ask);

    m_form.items = fees.invoiceItems(Money::parse(m_form.total).value_or(Money()));
    m_form.itemsOpen = true;
    m_form.loaded = true;
    // A list with a single row still counts as nothing to settle. loaded is already true by then,
    // so it tells that the load finished, not that there are fees; the focus going back to the
    // card number marks this case.
    if (m_form.items.size() <= 1) {
        ask.message(QStringLiteral("病人费用已结算"), QStringLiteral("该病人没有未结算的费用信息!"), Icon::Question);
        m_focus = SettleFocus::CardNo;
    } else {
        m_focus = SettleFocus::Confirm;
    }
}

// Reads the lines through the same fees() as refreshTotals, so the detail belongs to the selection
// behind the totals.
db::ResultSet SettlementAccount::feeLines(qint64 invoiceItemId)
{
    return fees().lines(invoiceItemId);
}

} // namespace his::settle
