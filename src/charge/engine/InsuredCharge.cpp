/*
 * Settles an insured patient's fee bill by exchanging request and reply files with the insurer's
 * client program. The bill's lines go into work tables under one id, database procedures check
 * them, and the remaining rows become the request's text; the desk waits for the answer, which
 * lands in the shared state's LastReply. prepareRequestValues fills the shared Request that later
 * exchanges copy, so it has to run before them. A real settlement works inside the caller's open
 * save and ends with completed after the commit or reverseAfterRollback after a failure, while a
 * pre-settlement opens a save of its own and rolls it back.
 */
#include "InsuredCharge.h"
#include "platform/core/GbkCut.h"

#include "ChargeGlobals.h"
#include "platform/core/Text.h"
#include "ChargeSave.h"
#include "FeeEntry.h"

#include "interfaces/engine/InsuranceCall.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRequestRows.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "interfaces/engine/InsuranceShare.h"
#include "interfaces/engine/WalletPayment.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace his::charge {

namespace {


const QString Tip = S("提示");
const QString OverLimitCode = S("ORA-20225");

// A visit without an insurer's registration carries "0" as its number, so empty and "0" both mean
// none. The test is on text: "00" would count as a number.
bool blankOrZero(const QString& text) { return text.trimmed().isEmpty() || text.trimmed() == u"0"; }

QString amountText(Money m) { return m.toString(2); }

QString numberText(Money m) { return interfaces::RequestNumberText(m); }

QString checkupDept(const ChargeForm& form) { return form.registrationDeptName.trimmed(); }

// One row of the request's work table BM_SFCFMX_TEMP00.
struct WorkRow {
    QString code, sfyb, price, quantity;
    Money amount;
    QString doctor, certNo, doseTime, doseFrequency, doseText;
};

void insertWorkRow(db::Connection& db, qint64 id, const FeeLine& l, const WorkRow& w, bool invoiceItemByCode)
{
    // The insurer's name for the item wins over the hospital's own. It is cut to 50 GBK bytes, not
    // characters, which is 25 Chinese characters at two bytes each.
    const QString name = l.insItemName.trimmed().isEmpty() ? l.name : l.insItemName;
    // Gaps are filled on the way in: a blank spec or unit becomes "次", an unreadable price or
    // quantity becomes 0 and an unreadable ratio becomes 1. The amount is stored as the caller
    // gives it and is not checked against price times quantity, so the caller has to pass one that
    // fits.
    db.exec(S("INSERT INTO BM_SFCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
              "XMJE00, YSXM00, ZFBL00, SFXMID, YPTS00, YPPL00, YPYL00, YSZJHM) VALUES (:id, :xmbh, :sfyb, :fpxm, :xmmc, "
              ":gg, :dw, :dj, :sl, :je, :ys, :zfbl, :sfxmid, :ypts, :yppl, :ypyl, :yszjhm)"),
            {{S("id"), id},
             {S("xmbh"), w.code},
             {S("sfyb"), w.sfyb},
             {S("fpxm"), invoiceItemByCode ? l.invoiceItemCode : l.invoiceItemName},
             {S("xmmc"), text::leftGbkBytes(name, 50)},
             {S("gg"), l.spec.trimmed().isEmpty() ? S("次") : l.spec},
             {S("dw"), l.unit.trimmed().isEmpty() ? S("次") : l.unit},
             {S("dj"), Money::parse(w.price).value_or(Money())},
             {S("sl"), Money::parse(w.quantity).value_or(Money())},
             {S("je"), w.amount},
             {S("ys"), w.doctor},
             {S("zfbl"), Money::parse(l.shownRatio.text()).value_or(Money::fromYuan(1))},
             {S("sfxmid"), l.drugCode.trimmed().isEmpty() ? l.itemId : l.drugCode},
             {S("ypts"), w.doseTime},
             {S("yppl"), w.doseFrequency},
             {S("ypyl"), w.doseText},
             {S("yszjhm"), w.certNo}});
}

// The doctor a request row names: the line's, else its ordering doctor, else the system user.
QString requestDoctor(FeeLine& l)
{
    QString doctor = l.doctorName.trimmed();
    if (doctor.isEmpty()) {
        // The fallback name is written into the bill's own line, not just returned, so the line
        // keeps it after the request is built. This is why the line is taken by a changeable
        // reference.
        if (l.rowDoctorName.trimmed().isEmpty())
            l.rowDoctorName = S("系统用户");
        doctor = l.rowDoctorName;
    }
    return doctor;
}

} // namespace

// The answer selects the request's sections, disease code, wait timer and reversal operation, and
// it bars the pre-settlement. A visit that qualifies only through the parameter and its
// registration class has none of the three department names; the requests then send it as "职工体检",
// their default.
bool IsCheckupVisit(const ChargeForm& form)
{
    const QString dept = checkupDept(form);
    return dept == S("公务员体检") || dept == S("职工体检") || dept == S("居民体检")
           || (session::chargeParameters.insurance.paramYbzgtjhsfyzmtjjk == u"Y" && form.regClassText == S("体检号"));
}

InsuredCharge::InsuredCharge(FeeEntry& entry, ChargeForm& form, InsuredState& state, Ask& ask, ChargeDesk& desk,
                             const session::ChargeParameters& params)
    : m_entry(entry), m_form(form), m_state(state), m_ask(ask), m_desk(desk), m_params(params), m_settings(params.charge)
{
}

// False when the card number merely repeats the personal number, or when the rural flag is "1".
// Such a patient's request also carries id0000 and goes to the rural exchange folder, so this test
// has to give the same answer throughout one settlement.
bool InsuredCharge::ownCard() const
{
    const FeeVisit& v = m_entry.visit();
    return v.PatientInsId.trimmed() != v.PatientInsCardNo.trimmed() && v.RuralCoopFlag != u"1";
}

QString InsuredCharge::ruralMark() const { return m_entry.visit().RuralCoopFlag; }

void InsuredCharge::log(const QString& step, const QString& state, const QString& operation)
{
    const FeeVisit& v = m_entry.visit();
    interfaces::WriteInsuranceInterfaceLog(QString::number(v.PatientId), m_form.registrationNo, m_form.patientName,
                                           operation, step, state, QString(), S("0"));
}

// Has to run before an exchange for a new visit, since the registration, swipe, reversal and
// settlement requests take their department and certificate codes from the Request filled here.
// For a fee class other than "医保" the Request stays blank.
void InsuredCharge::prepareRequestValues()
{
    const qint64 patient = m_entry.visit().PatientId;
    // Set before the early return, so a non-insured visit also clears the prefix of a maternity
    // visit before it. The prefix goes in front of section names: "sy" turns [mzsf] into [symzsf].
    session::loginIni.insuranceClient.interfaceKind = m_form.maternity ? S("sy") : QString();
    // Starting from a blank request keeps the department and doctor codes of the previous visit
    // out of this one.
    m_state.Request = interfaces::InsuranceRequest{};
    if (m_form.feeClassName.trimmed() != S("医保"))
        return;
    const QString regNo = m_form.registrationNo.trimmed();
    m_state.ReferralFlag = interfaces::GetVisitReferralFlag(regNo, patient);
    m_state.Request.sendsDeptCode = interfaces::SendsInsuranceDeptCode(patient);
    // Either the general parameter or the patient's own switch is enough to load both codes. The
    // second argument selects which: 0 gives the department's, 1 the doctor's.
    if (m_params.insurance.sendRegDeptCode == u"Y" || m_state.Request.sendsDeptCode) {
        m_state.Request.deptCode = interfaces::GetVisitInsuranceCode(regNo, 0, patient);
        m_state.Request.doctorCertNo = interfaces::GetVisitInsuranceCode(regNo, 1, patient);
    }
}

// Changes the session-wide exchange folder, which WriteSettleRequest and WriteItemQueryRequest
// read later. It therefore has to run before the settlement request is written, or the file would
// go to the folder of the patient handled before. Category "Z", in either case and with spaces
// around it, selects the railway folder.
void InsuredCharge::chooseExchangeFolder()
{
    m_state.RailwayActive = m_entry.visit().current.category.trimmed().toUpper() == u"Z";
    session::loginIni.insuranceClient.exchangeDir = m_state.RailwayActive ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
}

// False stops the caller before it starts a new transaction while an earlier one is still
// unresolved. A reversal may be sent from here, and reverse copies the prepared Request, so
// prepareRequestValues comes first.
bool InsuredCharge::pendingRecordsClear()
{
    db::Connection& db = m_entry.db();
    // The check runs only when a mark is pending. The callback lets it take back the document
    // named in the mark through the same reversal a failed settlement uses.
    if (interfaces::InsuranceSendMarkPending()
        && !interfaces::CheckInsuranceSendMark(m_ask, db, m_form.operatorId,
                                               [this](const interfaces::InsuranceSendMark& m) { return reverse(m.docNo); }))
        return false;
    if (m_params.payments.useEWallet == u"1") {
        interfaces::WalletRecovery recovery;
        if (!recovery.recover(m_ask, db, m_form.operatorId, m_form.operatorName))
            return false;
    }
    return true;
}

// Callers tell three outcomes apart. No value means the operation stops; false means the exchange
// ran but did not succeed, and LastReply.error may say why; true means the values in LastReply can
// be used. Each exchange replaces LastReply, so a reply needed later has to be copied first.
std::optional<bool> InsuredCharge::exchange(const QString& operation, interfaces::InsuranceRequest& request,
                                            const QString& ruralMark, interfaces::SplashTimer timer,
                                            const QString& failure, const std::function<void()>& sent,
                                            const QString& failureCaption)
{
    return interfaces::ExchangeWithClient(
        m_ask, operation, request, m_state.LastReply, ruralMark, m_entry.visit().PatientId, timer, failure,
        [this](interfaces::SplashTimer t, interfaces::InsuranceReply& reply) { return m_desk.waitInsurance(t, reply); },
        sent, failureCaption);
}

int InsuredCharge::wait(interfaces::SplashTimer timer)
{
    // The old reply is wiped before waiting, so that a field this answer does not fill cannot be
    // taken from the exchange before. Callers treat a result of 1 as success and anything else as
    // failure.
    m_state.LastReply = interfaces::InsuranceReply{};
    return m_desk.waitInsurance(timer, m_state.LastReply);
}

interfaces::InsuranceRequest InsuredCharge::registrationRequest() const
{
    const FeeVisit& v = m_entry.visit();
    // Works on a copy: the prepared codes carry over, while the registration's own fields stay out
    // of the shared Request that the settlement uses next.
    interfaces::InsuranceRequest request = m_state.Request;
    request.regDeptName = m_form.registrationDeptName;
    request.regFee = S("0.00");
    request.cardNo = v.PatientInsCardNo;
    request.personId = v.PatientInsId;
    request.regOutpatientNo = m_form.registrationNo.trimmed();
    request.specialDiseaseCode = m_state.SpecialDisease.code;
    return request;
}

void InsuredCharge::LoadDosageInfo(const QString& detailId)
{
    db::Connection& db = m_entry.db();
    const db::ResultSet rows =
        db.query(S("SELECT YYSJ00, YYSJDW, CSL000, JLDW00, PCMC00, YPDLBH FROM YF_MZCFMX WHERE CFID00 = :lvCFID00"),
                 {{S("lvCFID00"), detailId.trimmed().toLongLong()}});
    // Without a matching row the three values are reset, as they live in the shared state and
    // would otherwise still hold the dosage of the bill line before.
    if (rows.empty()) {
        m_state.DoseTime = S("1");
        m_state.DoseFrequencyCode.clear();
        m_state.DoseText.clear();
        return;
    }
    const db::Row& r = rows.first();
    m_state.DoseTime = r.str(u"YYSJ00");
    // Dose and unit are joined without a space: "0.5" and "g" give "0.5g".
    m_state.DoseText = r.str(u"CSL000") + r.str(u"JLDW00");
    QString frequency = r.str(u"PCMC00").trimmed();
    // A prescription line without a frequency gets one from its drug class: class "2" counts as
    // "bid", others as "qd". The name is then exchanged for the insurer's code. Where that code is
    // empty, the detail section sends "9999" or "*" in its place.
    if (frequency.isEmpty())
        frequency = r.str(u"YPDLBH").trimmed() == u"2" ? S("bid") : S("qd");
    m_state.DoseFrequencyCode =
        db.queryValue(S("SELECT YBPCBM FROM BM_PC0000 WHERE PCMC00 = :lvPCMC00"), {{S("lvPCMC00"), frequency}}).toString();
}

QString InsuredCharge::GetDoctorCertNo(const QString& name)
{
    const db::ResultSet rows = m_entry.db().query(S("SELECT YSZJHM FROM BM_YGBM00 WHERE ZWXM00 = :lvZWXM00"),
                                                  {{S("lvZWXM00"), name}});
    // An unknown name is handed back unchanged, so an empty result can come from a staff row
    // without a number or from an empty name, but not from a doctor missing in the table.
    return rows.empty() ? name : rows.first().str(u"YSZJHM");
}

// Lets the database procedure check the work rows stored under id. The id goes in and comes out:
// the procedure may answer with another one, and from then on the request's rows have to be read
// under the returned value. On failure the message has already been shown, so callers just return
// false.
bool InsuredCharge::checkRequestRows(const QString& procedure, qint64 settlementNo, qint64& id)
{
    const FeeVisit& v = m_entry.visit();
    db::StoredProc p(m_entry.db(), procedure);
    p.set(S("AD_BRID00"), v.PatientId);
    p.set(S("AD_JFLBID"), v.AccountClassId);
    p.set(S("AS_GHH000"), m_form.registrationNo.trimmed());
    p.set(S("AS_YBMC00"), v.InsuranceName.trimmed());
    p.set(S("AD_JZDH00"), settlementNo);
    p.set(S("AD_ID0000"), id);
    p.set(S("as_TSBZBH"), m_state.SpecialDisease.pending);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).isEmpty()) {
        m_desk.showForm({S("医保病人门诊收费接口生成失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))});
        return false;
    }
    id = p.integer(S("AD_ID0000"));
    return true;
}

// Runs in a fixed order: work rows, their sums, the checking procedures, the cashier's choice of
// lines, then the text and the file. It neither commits nor rolls back, and a false can come after
// rows were inserted, so the caller has to roll its save back. A settlement number of 0 belongs to
// the pre-settlement, which has no bill yet.
bool InsuredCharge::WriteSettleRequest(qint64 settlementNo)
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    const bool pre = m_state.PreSettleRequest == u"Y";
    const QString operation = pre ? S("预结算") : S("结算");
    const QString logStep = pre ? S("[mzsfyjs]request") : S("[mzsf]request");
    m_state.DrugRowCount = 0;
    // Goes to "1" only at the very end, after the file is saved.
    m_state.RequestWritten = S("0");
    m_state.DoseTime = S("1");
    m_state.DoseText.clear();
    m_state.DoseFrequencyCode.clear();
    // The exact opposite of ownCard. The parameter read below moves order lines to the
    // invoice-item code for such patients alone.
    const bool noOwnCard = v.PatientInsId.trimmed() == v.PatientInsCardNo.trimmed() || v.RuralCoopFlag == u"1";
    const bool ruralOrders = session::parameterValue(S("SF_MZNHBRYJXMSFFSFYB"), S("N")) == u"Y" && noOwnCard;
    log(logStep, S("开始"), operation);
    const bool splitKeys = UsesSingleDiseaseKeys(v.PatientId);

    // One sequence value ties together all rows of this request, in the detail table and in the
    // table of sums.
    qint64 id = db.nextValue(S("SQ_SF_TEMP00_ID0000"));
    // The dose values are taken from the shared state at the moment of the call, so they have to
    // be set for the current line before it. The certificate number is cut to 30 characters.
    const auto insert = [&](const QString& code, const QString& sfyb, const FeeLine& l, const QString& price,
                            const QString& qty, Money amount, const QString& doctor, const QString& certNo) {
        insertWorkRow(db, id, l, {code, sfyb, price, qty, amount, doctor, certNo.left(30), m_state.DoseTime,
                                  m_state.DoseFrequencyCode, m_state.DoseText}, m_settings.zyYbfpbh == u"Y");
    };
    for (int row = 0; row < bill.lineCount(); ++row) {
        FeeLine& l = bill.line(row);
        if (l.itemId.trimmed().isEmpty())
            continue;
        // Three cases fill the dose fields. A prescription line reads them from its prescription;
        // another line uses quantity and unit, so 2 and "次" give "2次"; without the department code
        // they are left neutral. Each branch sets all three, which keeps the line before from
        // leaking in.
        if (m_state.Request.sendsDeptCode && l.rowKind == RowKindRx) {
            LoadDosageInfo(l.detailId);
        } else if (m_state.Request.sendsDeptCode) {
            m_state.DoseTime = S("1");
            m_state.DoseFrequencyCode.clear();
            m_state.DoseText = l.quantity.text() + l.unit.trimmed();
        } else {
            m_state.DoseTime = S("1");
            m_state.DoseFrequencyCode.clear();
            m_state.DoseText.clear();
        }
        QString certNo = GetDoctorCertNo(l.doctorName.trimmed());
        if (!certNo.isEmpty())
            certNo = m_state.Request.doctorCertNo;
        const QString doctor = requestDoctor(l);
        // Under the rural switch an order line loses its own insurer's code and is sent as not
        // covered, except for invoice items "04" and "06", which keep the normal treatment.
        const bool orderUnderSwitch = ruralOrders && l.rowKind == RowKindOrder && l.invoiceItemCode != u"04"
                                      && l.invoiceItemCode != u"06";
        const QString prefixed = v.InsItemCodePrefix + l.invoiceItemCode;
        // A line without an insurer's code is sent under the patient's prefix followed by the
        // invoice item: a prefix "X" with item "01" gives "X01".
        const QString code = (!l.insItemCode.trimmed().isEmpty() && !orderUnderSwitch) ? l.insItemCode : prefixed;
        // The item's own coverage flag counts only for patients limited to the catalogue; for
        // others a line goes as "Y" unless the rural switch above took it out.
        const QString sfyb = orderUnderSwitch ? S("N") : (v.CatalogueLimited != 0 ? l.insItemFlag : S("Y"));
        // Text that is not a number gives 0, and the test below then sees no ceiling.
        const Money ceiling = Money::parse(l.insChargeAttr.trimmed()).value_or(Money());
        // A covered item dearer than its ceiling is split into a covered and an uncovered row.
        // With price 120, ceiling 100 and quantity 2 the rows are 100 x 2 = 200 and 20 x 2 = 40
        // marked "N", together the full 240. A price equal to the ceiling is not split.
        if (l.insItemFlag == u"Y" && m_settings.sfxmcgsxsfcf == u"Y" && ceiling > Money() && ceiling < l.price) {
            insert(code, sfyb, l, numberText(ceiling), l.quantity.text(), times(ceiling, l.quantity).rounded(2), doctor,
                   certNo);
            // With the switch on, the excess stays under the item's own code, and the "N" flag
            // alone tells the two rows apart; otherwise it goes under the invoice-item code.
            const QString excess = (!l.insItemCode.trimmed().isEmpty() && m_settings.fybxmsfsyybbh) ? l.insItemCode : prefixed;
            insert(excess, S("N"), l, numberText(l.price - ceiling), l.quantity.text(),
                   times(l.price - ceiling, l.quantity).rounded(2), doctor, certNo);
            continue;
        }
        const Money product = times(l.price, l.quantity).rounded(2);
        // When the parameter asks for it, price times quantity has to equal the amount in the
        // request. A price of 0.333 x 3 rounds to 1.00; if the line says 0.99, the else branch
        // sends it as 0.99 x 1.
        if (m_settings.ybdjslje != u"Y" || product == l.amount) {
            Money amount = l.amount;
            QString price = numberText(l.price);
            if (l.rowKind == RowKindRx) {
                // The pharmacy's own retail price, when it differs from the line's.
                const QString retail = GetRetailUnitPrice(l.rowKind, l.execDeptId, price, l.detailId, l.drugCode);
                // Comparing texts works because both prices come from the same formatting. Once
                // the retail price replaces the line's, the amount is recomputed from it, so the
                // insurer may see another amount than the bill shows.
                if (retail != price) {
                    price = retail;
                    amount = times(Money::parse(retail).value_or(Money()), l.quantity).rounded(2);
                }
            }
            // At "N" the insurer does not see the part in `other`: it comes off the amount while
            // price and quantity stay as they are. The pre-settlement counts the same part back in
            // through PublicPartAmount.
            if (m_params.insurance.paramSfxybfsjmje == u"N" && l.otherAmount != Money())
                amount = amount - l.other;
            insert(code, sfyb, l, price, l.quantity.text(), amount, doctor, certNo);
        } else {
            insert(code, sfyb, l, numberText(l.amount), S("1"), l.amount, doctor, certNo);
        }
    }
    // Grouping by invoice item and coverage flag gives an item two sums when it has both covered
    // and uncovered rows, as after the ceiling split. The sums have to exist before the checking
    // procedure compares them with the lines.
    db.exec(S("INSERT INTO BM_SFCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) SELECT ID0000, FPXMMC, SUM(XMJE00), SFYB00 "
              "FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id GROUP BY ID0000, FPXMMC, SFYB00"),
            {{S("id"), id}});

    QStringList& lines = m_state.RequestLines;
    lines.clear();
    const QString prefix = session::loginIni.insuranceClient.interfaceKind;
    const bool checkup = IsCheckupVisit(m_form);
    // The over-limit section exists for the real settlement only; a pre-settlement of the same
    // visit uses the ordinary one.
    const bool overLimit = m_form.overLimit && m_params.insurance.paramSfxmybjk && !pre;
    const QString today = db.serverNow().toString(S("yyyyMMdd"));
    if (checkup) {
        const QString dept = checkupDept(m_form);
        // The employee check-up is the default and also covers a visit recognised by its
        // registration class instead of its department.
        QString code = S("000003000006"), name = S("职工体检");
        if (dept == S("居民体检"))
            code = S("000003000007"), name = dept;
        else if (dept == S("公务员体检"))
            code = S("000003000005"), name = dept;
        lines << S("[tjsf]") << S("request=TRUE") << S("success=TRUE") << S("error=")
              << S("cardno=") + v.PatientInsCardNo << S("tjlsh0=") + v.InsuranceRegNo << S("bqbm00=") + code
              << S("bqbmmc=") + name << S("sfrq00=") + today << S("sfyhzc=") + today << S("ndtjxe=");
        // Kept because the special-disease check further down passes this code to its procedure.
        m_state.CheckupDiseaseCode = code;
    } else {
        // The heading is built from the prefix and the mode: a maternity pre-settlement gets
        // [symzsfyjs], an ordinary settlement [mzsf]. Over-limit settlements have a heading of
        // their own without the prefix.
        lines << (overLimit ? S("[mzcxzsf]") : pre ? S("[") + prefix + S("mzsfyjs]") : S("[") + prefix + S("mzsf]"))
              << S("request=TRUE");
        if (ownCard())
            lines << S("cardno=") + v.PatientInsCardNo;
        else
            lines << S("id0000=") + v.PatientInsId << S("cardno=") + v.PatientInsCardNo;
        lines << S("mzlsh0=") + v.InsuranceRegNo;
        const QString code = m_state.SpecialDisease.code;
        AppendDiseaseKeys(lines, code, splitKeys, v.current.centreClass);
        // Only patients without a card of their own send the settlement number and the visit type,
        // "T" with a special disease and "P" without. In a pre-settlement there is no number to
        // send.
        if (!ownCard()) {
            if (!pre && settlementNo != 0)
                lines << S("yy_djlsh0=") + QString::number(settlementNo);
            lines << (m_state.SpecialDisease.code.isEmpty() ? S("mzlx00=P") : S("mzlx00=T"));
        }
    }

    {
        db::StoredProc p(db, S("SP_SF_WSPYPTS"));
        p.set(S("PBRID00"), v.PatientId);
        p.set(S("PGHH000"), m_form.registrationNo.trimmed());
        p.set(S("PJZDH00"), settlementNo);
        p.set(S("PTEMPID"), id);
        p.execProc();
        const qint64 ret = p.integer(S("V_RETURN"));
        // Results 2 and 3 stop the request, 1 merely informs the cashier and goes on, and other
        // values pass in silence.
        if (ret == 2 || ret == 3) {
            m_desk.showForm({session::appTitle(), p.str(S("V_ERROR0")), {}});
            return false;
        }
        if (ret == 1)
            m_ask.message(session::appTitle(), p.str(S("V_ERROR0")), Icon::None);
    }
    if (m_params.insurance.settleBySpecialDisease == u"Y") {
        db::StoredProc p(db, S("SP_SF_TSBZWMLTS"));
        p.set(S("PBRID00"), v.PatientId);
        p.set(S("PTSBZBH"), m_state.CheckupDiseaseCode);
        p.set(S("PGHH000"), m_form.registrationNo.trimmed());
        p.set(S("PJZDH00"), settlementNo);
        p.set(S("PTEMPID"), id);
        p.set(S("as_CFLSH0"), QString());
        p.execProc();
        // The procedure returns the names of the drugs concerned. With an empty list nothing is
        // asked; if the cashier declines, the whole request is given up.
        const QString names = p.str(S("PYPMCS0"));
        if (!names.trimmed().isEmpty()
            && !m_ask.yes(S("目录外药品转自费处理"), names + S(",是否继续,继续的话这些将按自费处理?")))
            return false;
    }
    // From here on id may differ from the sequence value drawn above, so RequestId is stored after
    // this call and not before.
    if (!checkRequestRows(pre ? S("SP_SF_MZSF00_YBJK02") : S("SP_SF_MZSF00_YBJK00"), settlementNo, id))
        return false;
    m_state.RequestId = id;

    // The cashier's choice of lines stays in the charge's save: nothing commits here.
    m_state.PreSettleAmount = Money();
    ItemChoice choice;
    // The choice is offered for fee class 3 alone, and only when the parameter is not "0". A
    // confirmed choice has its own run id and its rows in other tables; without one the sum stays
    // 0 and the request uses the checked rows.
    if (session::parameterValue(S("SF_YBBRFSJE"), S("0")) != u"0" && v.FeeClassNo == 3) {
        choice = SelectItemsOverSendLimit(m_form.registrationNo.trimmed(), v.PatientId, v.RegistrationId, id,
                                          SendFromFeeWindow, settlementNo, [this](const ItemSelectionSetup& s, qint64& fresh) {
                                              return m_desk.selectItems(s, fresh);
                                          });
        if (choice.confirmed)
            m_state.PreSettleAmount = SumInsuranceTempItems(choice.runId, 1, SendFromFeeWindow);
    }
    const bool chosen = choice.confirmed;
    // Id and table have to change together: the chosen rows are found under the run id in the 01
    // tables, the full set under the request's id in the 00 tables. The count, sums and details
    // below all follow this one decision.
    const qint64 sendId = chosen ? choice.runId : id;
    const int count = int(
        db.queryValue(chosen ? S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP01 WHERE YJSBZ0 = 1 AND ID0000 = :lvID0000")
                             : S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000"),
                      {{S("lvID0000"), sendId}})
            .toInt());
    // A request without items is never written. The message is shown here, before the caller rolls
    // back.
    if (count < 1) {
        m_ask.message(Tip, S("医保接口文件生成错误,原因:没有查找到满足条件的病人费用信息!"), Icon::Question);
        return false;
    }
    m_state.DrugRowCount = count;
    lines << S("cfxms0=") + QString::number(count);
    const db::ResultSet earlier =
        db.query(S("SELECT COUNT(*) AS ZJL, COALESCE(SUM(CASE WHEN HJJE00 < 0 THEN 1 ELSE 0 END), 0) AS CXJL FROM SF_JZB000 "
                   "WHERE COALESCE(YBDJH0, '0') <> '0' AND BRID00 = :brid AND MZID00 = :mzid"),
                 {{S("brid"), v.PatientId}, {S("mzid"), v.RegistrationId}});
    // A cancelled charge leaves two records, the charge and its negative, so each negative record
    // takes away two. With 5 records of which 2 are negative, 5 - 4 = 1 charge still stands, and
    // this one is number 2.
    const qint64 charges = earlier.first().integer(u"ZJL") - 2 * earlier.first().integer(u"CXJL") + 1;
    lines << S("bcsfcs=") + NormalizeChargeCount(QString::number(charges));
    if (m_params.insurance.sendRegDeptCode == u"Y")
        lines << S("Yyksbm=") + m_state.Request.deptCode << S("yszjhm=") + m_state.Request.doctorCertNo;
    if (m_state.Request.sendsDeptCode)
        lines << S("Ksbm00=") + GetVisitInsuranceCode(m_form.registrationNo, 0, v.PatientId);
    lines << S("ghksmc=") + m_form.registrationDeptName.trimmed() << S("sfzrzy=") + m_state.ReferralFlag;
    if (m_params.insurance.paramSfxmybjk) {
        const VisitKindCodes kinds = LoadVisitKindCodes(m_form.registrationNo, v.PatientId);
        lines << S("mzlb00=") + kinds.kind << S("yszjdj=") + kinds.doctorGrade;
    }

    // The railway client's request goes straight from the head to the detail lines, without the
    // summary sections.
    if (!m_state.RailwayActive) {
        AppendSummarySections(db, lines, chosen ? S("BM_SFCF00_TEMP01") : S("BM_SFCF00_TEMP00"), sendId, ownCard());
    }
    const db::ResultSet detail =
        db.query(S(chosen ? "SELECT * FROM BM_SFCFMX_TEMP01 WHERE YJSBZ0 = 1 AND ID0000 = :lvID0000"
                          : "SELECT * FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000")
                     + S(" ORDER BY SFXMID, XMBH00"),
                 {{S("lvID0000"), sendId}});
    // What the insurer is asked to settle: its reply must account for exactly this.
    Money sentTotal;
    for (const db::Row& r : detail)
        sentTotal += r.money(u"XMJE00");
    // The heading follows the same precedence as the head section: check-up, over limit,
    // pre-settlement, settlement. A railway pre-settlement takes the settlement's detail heading.
    if (!detail.empty()) {
        if (checkup)
            lines << S("[tjsfmx]");
        else if (overLimit)
            lines << S("[mzcxzsfmx]");
        else if (pre && !m_state.RailwayActive)
            lines << (m_form.maternity ? S("[mzsfyjsmx]") : S("[") + prefix + S("mzsfyjsmx]"));
        else
            lines << S("[") + prefix + S("mzsfmx]");
        // These values are written without keys, so their order is what identifies them; an added
        // or dropped entry would shift the ones after it.
        for (const db::Row& r : detail) {
            lines << RequestItemValues(db, r, !ownCard() && m_params.insurance.paramSfhanhtsbzbr == u"Y")
                  << (m_settings.mzsfyszjhm == u"Y" ? m_state.Request.doctorCertNo : r.str(u"YSXM00"));
            // The two layouts differ in order. With the parameter on it is frequency, dose, days;
            // otherwise dose, days, frequency and the doctor's certificate. Most empty values are
            // replaced by "9999", "*" or "1" so that the position is filled, and the dose is cut
            // to 12 characters.
            if (m_state.Request.sendsDeptCode) {
                if (m_params.insurance.paramSfxmybjk) {
                    lines << (r.str(u"YPPL00").isEmpty() ? S("9999") : r.str(u"YPPL00")) << r.str(u"YPYL00").left(12)
                          << r.str(u"YPTS00");
                } else {
                    const QString days = r.str(u"YPTS00");
                    lines << (r.str(u"YPYL00").isEmpty() ? S("*") : r.str(u"YPYL00").left(12))
                          << ((days.isEmpty() || days == u"0") ? S("1") : days)
                          << (r.str(u"YPPL00").isEmpty() ? S("*") : r.str(u"YPPL00"))
                          << (r.str(u"YSZJHM").isEmpty() ? m_state.Request.doctorCertNo : r.str(u"YSZJHM"));
                }
            }
        }
    }
    // One of three reasons is enough to add the invoice section: the print mode, the invoice
    // parameter, or the patient's client. A rural patient whose exchange folder differs from the
    // current one does not get it.
    const bool invoiceSection = m_params.operatorPrinting.printSettlementMode != u"N" || m_params.insurance.printInsuranceInvoice == u"1"
                                || InsuranceClientSkipsInvoice(v.PatientId);
    const bool ruralElsewhere = v.RuralCoopFlag == u"1" && session::gRuralCoopExchangeDir != session::loginIni.insuranceClient.exchangeDir;
    if (invoiceSection && !ruralElsewhere)
        lines << S("[sfdyfp]") << S("fpsfdy=N");

    // The mark is on disk before the request can be taken: whatever happens next, the next
    // insured transaction finds it.
    if (!pre)
        WriteInsuranceSendMark(db, QString::number(v.PatientId), m_form.patientName.trimmed(), v.PatientInsCardNo,
                               QString::number(count), numberText(bill.totals().amount), QString::fromLatin1(SendMarkFeeWindowCharge),
                               QString::number(m_form.operatorId));
    session::gCardPortInUse = S("1");
    // Has to match where the client that answers this patient looks: the folder picked by
    // chooseExchangeFolder for a card of the patient's own, the rural one otherwise.
    const QString folder = ownCard() ? session::loginIni.insuranceClient.exchangeDir : session::gRuralCoopExchangeDir;
    // The expected total is handed over for a real settlement only. A pre-settlement passes none,
    // so its reply is not tied to the sum sent.
    if (!SaveInsuranceRequest(m_ask, lines, folder, pre ? std::nullopt : std::optional<Money>(sentTotal)))
        return false;
    if (!pre && m_params.insurance.sendMarkEnabled == u"Y") {
        QFile copy(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QString::fromLatin1(SendMarkRequestCopyName)));
        // The copy is an extra next to the send mark. If it cannot be opened the settlement goes
        // on, because the request itself is already in place.
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(EncodeRequestLines(lines));
    }
    m_state.RequestWritten = S("1");
    log(logStep, S("结束"), operation);
    if (m_params.insurance.paramYbbrcyjssfbcwj == u"Y")
        LogInsuranceRequestFile(lines, session::loginIni.insuranceClient.exchangeDir, S("[mzsf]"), v.PatientInsCardNo,
                                m_form.insuranceCardName);
    return true;
}

// Takes the registration number from the last reply, so it has to run right after a successful
// registration exchange. A failed save shows as an exception and not as a false result;
// registerBeforeCashBill catches it, while the pre-settlement passes it on.
bool InsuredCharge::registerVisit(bool checkup, const QString& visitKind)
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    const InsuranceReply& reply = m_state.LastReply;
    // Check-up registrations come back in a reply field of their own.
    v.InsuranceRegNo = checkup ? reply.checkupSerialNo : reply.regSerialNo;
    // The insurer's registration goes into its own short save at once: it stands whatever the
    // charge does next. The reply's values are bound, never pasted into the statement.
    db::Connection& db = m_entry.db();
    db::SaveScope save(db);
    save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh, BXLB00 = :bxlb, DBLB00 = :dblb, DBLBMC = :dblbmc, GWZHYE = :gwzhye "
                "WHERE TRIM(GHH000) = :ghh"),
              {{S("ybghh"), v.InsuranceRegNo},
               {S("bxlb"), visitKind},
               {S("dblb"), reply.benefitCategoryCode},
               {S("dblbmc"), reply.benefitCategoryName},
               {S("gwzhye"), reply.civilServantBalance},
               {S("ghh"), m_form.registrationNo.trimmed()}});
    // The patient record is touched only when the insurer reports another work state than the one
    // already known.
    if (reply.workState.trimmed() != v.PatientStatusText)
        save.exec(S("UPDATE BM_BRXXB0 SET BRZTQK = :state WHERE BRID00 = :brid"),
                  {{S("state"), reply.workState.trimmed()}, {S("brid"), v.PatientId}});
    save.commit();
    return true;
}

// True means the charge may go on, which also covers visits with nothing to register: not insured,
// already registered, no pre-settlement shown, or marked as not sent to the insurer. False means
// the cashier declined or the registration failed.
bool InsuredCharge::registerBeforeCashBill()
{
    FeeVisit& v = m_entry.visit();
    chooseExchangeFolder();
    if (!v.insured() || !blankOrZero(v.InsuranceRegNo) || !m_form.preSettleShown || m_form.notSendToInsurer)
        return true;
    // Where the parameter allows it, the cashier can turn the charge into a self-paid one. Yes
    // returns at once, without any contact with the insurer, and No is the default answer.
    if (m_params.insurance.paramYbbnczssfzxjjz
        && m_ask.message(S("确认"), S("现在不能进行医保刷卡结帐,是否转为按自费结帐？"), Icon::Question, Buttons::YesNo,
                         Answer::No)
               == Answer::Yes)
        return true;
    if (!m_ask.yes(S("医保登记确认"), S("该医保病人本日就诊未在医保中心挂号,是否先登记后再做本操作?")))
        return false;
    m_desk.promptInsertCard();
    using namespace interfaces;
    InsuranceRequest request = registrationRequest();
    const bool checkup = IsCheckupVisit(m_form);
    std::optional<bool> ok;
    if (checkup) {
        const QString dept = checkupDept(m_form);
        // The employee check-up is preset and the two other departments replace both values
        // together; the codes are the same as in the settlement request.
        request.checkupDeptName = S("职工体检"), request.diseaseCode = S("000003000006");
        if (dept == S("居民体检"))
            request.checkupDeptName = dept, request.diseaseCode = S("000003000007");
        else if (dept == S("公务员体检"))
            request.checkupDeptName = dept, request.diseaseCode = S("000003000005");
        ok = exchange(S("体检挂号_挂号"), request, QString(), SplashTimer::Timer_TJGH,
                      S("体检病人挂号接口文件生成失败,医保操作失败!"));
    } else {
        ok = exchange(S("门诊挂号_挂号"), request, ruralMark(), SplashTimer::Timer_GH00,
                      S("医保病人挂号接口文件生成失败,医保操作失败!"));
    }
    if (!ok)
        return false;
    if (*ok) {
        // The insurer has already registered the visit at this point, so a database error here is
        // shown with its text and stops the charge.
        try {
            return registerVisit(checkup, request.visitKind);
        } catch (const db::DbError& e) {
            m_desk.showForm({S("提示信息"),
                             S("修改挂号号为\"") + m_form.registrationNo + S("\"挂号信息表中的医保挂号号出错!"), e.text()});
            return false;
        }
    }
    // "0" keeps the visit recognisable as unregistered, so a later attempt registers again. Only
    // the over-limit error offers to continue as self-paid; other refusals end here.
    v.InsuranceRegNo = S("0");
    if (m_state.LastReply.error.contains(OverLimitCode)
        && m_ask.yes(S("结算"), S("此病人普通门诊次数累积超限额是否按自费结算?")))
        return true;
    return false;
}

// Asks the insurer to cancel one document. It goes through exchange and so overwrites LastReply
// with the cancellation's answer. An exchange that could not be carried out counts as not
// reversed, which leaves the send mark in place at the callers.
bool InsuredCharge::reverse(const QString& docNo)
{
    using namespace interfaces;
    const FeeVisit& v = m_entry.visit();
    InsuranceRequest request = m_state.Request;
    request.cardNo = v.PatientInsCardNo;
    request.personId = v.PatientInsId;
    request.cancelDocNo = docNo;
    const bool checkup = IsCheckupVisit(m_form);
    const std::optional<bool> done =
        exchange(checkup ? S("体检收费_冲销") : S("门诊收费_冲销"), request, checkup ? QString() : ruralMark(),
                 checkup ? SplashTimer::Timer_TJSFCX : SplashTimer::Timer_SFCX, S("医保接口文件生成失败,医保操作失败!"));
    return done.value_or(false);
}

// Works in the caller's save. On true the save is still open for the payment and the caller has to
// commit it, then call completed. On each false return it has already been rolled back, and a
// document the insurer had issued has been sent for reversal.
bool InsuredCharge::settle(db::SaveScope& scope, qint64 settlementNo, const HeaderDocs& docs, Money& cashDue,
                           QString& insuranceDocNo)
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    // On Yes the bill is charged as self-paid: cashDue and the document number keep the caller's
    // values and m_settled stays false, so completed does nothing. The diagnoses are therefore
    // sent from here.
    if (m_params.insurance.paramYbbnczssfzxjjz
        && m_ask.message(S("确认"), S("现在不能进行医保刷卡结帐,是否转为按自费结帐？"), Icon::Question, Buttons::YesNo,
                         Answer::No)
               == Answer::Yes) {
        sendDiagnoses();
        return true;
    }
    m_desk.promptInsertCard();
    chooseExchangeFolder();
    // Has to be set before the request is written, as the value of an earlier pre-settlement would
    // still select that mode.
    m_state.PreSettleRequest = S("N");
    if (!WriteSettleRequest(settlementNo)) {
        scope.rollback();
        m_ask.message(S("操作失败"), S("医保接口文件生成失败!"), Icon::Question);
        return false;
    }
    SplashTimer timer = SplashTimer::Timer_MZSF;
    // The timer follows the same order as the request's head section: check-up first, then over
    // limit.
    if (IsCheckupVisit(m_form))
        timer = SplashTimer::Timer_TJSF;
    else if (m_params.insurance.paramSfxmybjk && m_form.overLimit)
        timer = SplashTimer::Timer_MZCXZSF;
    if (wait(timer) != 1) {
        scope.rollback();
        // A reply refused although the insurer settled: its document is reversed.
        if (const QString refused = RefusedSettlementDocNo(); !refused.isEmpty()) {
            insuranceDocNo = refused;
            HoldInsuranceSendMarkDocNo(refused);
            reverseAfterRollback(refused);
        }
        return false;
    }
    // From here the insurer has settled: the mark holds its document until the bill is committed,
    // and any failure sends the reversal.
    const InsuranceReply reply = m_state.LastReply;
    insuranceDocNo = reply.docSerialNo.trimmed();
    HoldInsuranceSendMarkDocNo(insuranceDocNo);
    // The shared way out for failures after the insurer settled. The save is rolled back first, so
    // it is not held open while the client works on the reversal. The mark is cleared only after a
    // successful reversal; otherwise it stays and the cashier gets the extra note.
    const auto undo = [&](const FailureForm& form) {
        scope.rollback();
        QString note;
        if (!insuranceDocNo.isEmpty() && insuranceDocNo != u"0") {
            if (reverse(insuranceDocNo))
                ClearInsuranceSendMark(db, m_state.LastReply);
            else
                note = S("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
        }
        m_desk.showForm({form.caption, form.message + (note.isEmpty() ? QString() : S("\r") + note), form.detail});
    };
    try {
        // A preliminary figure, used to judge the reductions and replaced below by the insurer's
        // share rules.
        cashDue = reply.selfPaid + reply.seriousSelfPaid - reply.careFundPaid;
        if (m_params.feeDesk.useItemDiscounts == u"Y" && m_params.insurance.paramSfxybfsjmje == u"Y") {
            const Money reduction = SettlementReductions(db, settlementNo);
            // Reductions may not exceed what the patient has to pay in cash, with a margin of 100
            // Money units. Cash due of 20.00 against reductions of 50.00 stops the charge and
            // reverses the insurer's document.
            if (reduction - cashDue > Money::fromUnits(100)) {
                undo({S("错误"), S("该病人的减免总金额(") + amountText(reduction) + S(")大于医保返回的自付金额(")
                                     + amountText(cashDue) + S("),系统操作中止！") + S("\r") + S("请重新进行费用优惠减免"),
                      {}});
                return false;
            }
        }
        cashDue = interfaces::InsuranceShareOf(reply, m_entry.bill().totals().amount, v.PatientId, 1, 1);
        // Records the reply against the bill's document numbers on the same connection, so a
        // rollback of the caller's save takes these rows back too. A user message from the
        // procedure counts as failure even though nothing was thrown.
        db::StoredProc p(db, S("SP_SF_YBSF00_BCREG0"));
        p.set(S("AS_YBDJH0"), insuranceDocNo);
        p.set(S("AD_DJH000"), docs.djh);
        p.set(S("AD_TJDJH0"), docs.tjdjh);
        p.set(S("AD_GZDJH0"), docs.gzdjh);
        p.set(S("AD_JZDH00"), settlementNo);
        p.set(S("AS_YBLB00"), v.current.category);
        p.set(S("AD_ZFJE00"), cashDue);
        p.set(S("AD_SBTJDH"), docs.sbtjdh);
        p.set(S("AD_SBZHDH"), docs.sbzhdh);
        p.set(S("AD_SBZFJE"), 0);
        p.set(S("AD_YBZHYE"), interfaces::ReadReplyNumber(reply.accountBalance).amount);
        p.set(S("AS_TSBZBH"), m_state.SpecialDisease.code);
        p.set(S("AS_BJJBIE"), reply.careLevel.trimmed());
        p.set(S("AD_JJDJH0"), docs.jjdjh);
        p.set(S("AD_SYDJH0"), docs.sydjh);
        p.set(S("AD_SBDJH0"), docs.sbdjh);
        p.set(S("AD_BJDJH0"), docs.bjdjh);
        p.set(S("AD_GWYDJH"), docs.gwydjh);
        BindInsuranceReply(p, reply, ReplyBinding::Settlement);
        p.execProc();
        if (!p.str(S("AS_YHMSG0")).isEmpty()) {
            undo({S("操作失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))});
            return false;
        }
    } catch (const std::exception& e) {
        undo({S("操作失败"), S("系统错误,操作失败!请查看详细信息了解错误原因!"), QString::fromUtf8(e.what())});
        return false;
    }
    // The save stays open for the payment; the mark keeps the insurer's document until it commits.
    m_settled = true;
    return true;
}

// Belongs after the commit: clearing the mark earlier would lose the insurer's document number if
// the bill then failed to save. Without a settlement by this object it does nothing, so it can be
// called for self-paid bills as well.
void InsuredCharge::completed()
{
    if (!m_settled)
        return;
    interfaces::ClearInsuranceSendMark(m_entry.db(), m_state.LastReply);
    sendDiagnoses();
}

// For a failure after settle succeeded, such as in the payment. The caller has to roll back first,
// since only the insurer's side is undone here. An empty document number or "0" means there is
// nothing to take back and counts as success.
bool InsuredCharge::reverseAfterRollback(const QString& insuranceDocNo)
{
    if (insuranceDocNo.isEmpty() || insuranceDocNo == u"0")
        return true;
    if (reverse(insuranceDocNo)) {
        interfaces::ClearInsuranceSendMark(m_entry.db(), m_state.LastReply);
        return true;
    }
    // The mark keeps the document: the next insured charge sends the reversal again.
    m_ask.message(S("提示"), S("医保费用已被收过，请登陆医保端程序进行退费操作！ "), Icon::Question);
    return false;
}

// Asks the insurer what a settlement would bring, without charging. A missing registration is made
// and kept for good, while the work rows are thrown away. The figures stay in the shared state and
// are shown together with the deposit, arrears and wallet.
void InsuredCharge::btnYJS000Click()
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    const QString op = S("预结算");
    // Comes before the check of pending records, which may send a reversal built from these
    // values.
    prepareRequestValues();
    if (!pendingRecordsClear())
        return;
    if (IsCheckupVisit(m_form)) {
        m_ask.message(S("预结算"), S("公务员体检、职工体检或居民体检接口不能进行预结算！"), Icon::Warning);
        return;
    }
    // Cleared before the first question, so that a cancelled run does not leave the figures of an
    // earlier one.
    m_state.DepositCoverAmount = Money();
    m_state.InsPrepaidAmount = Money();
    if (!m_ask.yes(S("预结算"), S("确定要进行预结算吗?")))
        return;
    {
        // Looks for a registration with the insurer made today; one from an earlier day does not
        // count and leads to a new one below. The visit's own number narrows the search only when
        // it is filled in.
        QString sql = S("SELECT MAX(A.YBGHH0) FROM SF_BRXXB0 A, BM_BMBM00 C WHERE A.GHKS00 = C.BMBH00 AND A.GHRQ00 = :today");
        db::Params params{{S("today"), db.serverNow().toString(S("yyyyMMdd"))}, {S("brid"), v.PatientId}};
        if (!blankOrZero(m_form.registrationNo)) {
            sql += S(" AND TRIM(A.GHH000) = :lvGHH000");
            params.push_back({S("lvGHH000"), m_form.registrationNo.trimmed()});
        }
        sql += S(" AND TRIM(A.YBGHH0) <> '0' AND A.BRID00 = :brid");
        const QString found = db.queryValue(sql, params).toString().trimmed();
        v.InsuranceRegNo = found.isEmpty() ? S("0") : found;
    }
    // The chosen disease has to be known before the request is written, because the code goes into
    // the head section and decides the visit type.
    if (m_params.feeDesk.paramFydjtsbzzd == u"M") {
        m_state.ChosenSpecialDisease =
            m_desk.inputSpecialDisease(m_form.registrationNo.trimmed(), v.current.centreClass, m_state.SpecialDisease.pending);
        m_state.SpecialDisease.code = m_state.ChosenSpecialDisease;
    }
    m_desk.promptInsertCard();
    chooseExchangeFolder();
    if (v.InsuranceRegNo == u"0" && m_form.feeClassName.trimmed() == S("医保")) {
        if (!m_ask.yes(S(" 医保登记确认"), S("该医保病人本日就诊尚未在医保中心登记,是否先登记后再做本操作? ")))
            return;
        InsuranceRequest request = registrationRequest();
        log(S("[mzgh]request"), S("开始"), op);
        const std::optional<bool> registered =
            exchange(S("门诊挂号_挂号"), request, ruralMark(), SplashTimer::Timer_GH00,
                     S("医保病人医保登记(挂号)接口文件生成失败,医保操作失败!"), [&] {
                         log(S("[mzgh]request"), S("结束"), op);
                         log(S("[mzgh]reply"), S("开始"), op);
                     });
        if (!registered)
            return;
        if (!*registered) {
            v.InsuranceRegNo = S("0");
            if (m_state.LastReply.error.contains(OverLimitCode))
                m_ask.message(session::appTitle(), S("此病人普通门诊次数累积超限额,请按自费结算！"), Icon::None);
            return;
        }
        registerVisit(false, request.visitKind);
        log(S("[mzgh]reply"), S("结束"), op);
    }

    // The request's work rows live only in this save: it is rolled back once the answer is read.
    db::SaveScope scope(db);
    m_state.PreSettleRequest = S("Y");
    if (!WriteSettleRequest(0)) {
        scope.rollback();
        if (m_state.RequestWritten != u"1")
            m_ask.message(Tip, S("门诊收费预结算接口文件生成失败！"), Icon::Question);
        return;
    }
    log(S("[mzsfyjs]reply"), S("开始"), op);
    if (wait(SplashTimer::TimerMZSF_YJS) != 1) {
        scope.rollback();
        if (m_state.LastReply.error.contains(OverLimitCode))
            m_ask.message(session::appTitle(), S("此病人普通门诊次数累积超限额,请按自费结算！"), Icon::None);
        return;
    }
    InsuranceReply pre = m_state.LastReply;
    // Adds the sum stored when the cashier confirmed a choice of lines; without a choice it is 0
    // and the reply's figure stands.
    pre.reimbursed = pre.reimbursed + m_state.PreSettleAmount;
    m_state.PreSettleReply = m_state.LastReply = pre;
    const Money T = pre.reimbursed;
    // Splits the settled total into the patient's share and the rest. With a total of 100.00 and a
    // share of 30.00 the cover amount is 30.00 and the prepaid amount 70.00.
    const Money share = interfaces::InsuranceShareOf(pre, pre.reimbursed, v.PatientId, 1, 0);
    m_state.DepositCoverAmount = share;
    m_state.InsPrepaidAmount = pre.reimbursed - share;
    m_state.PreSettledAmount = pre.reimbursed;
    log(S("[mzsfyjs]reply"), S("结束"), op);
    scope.rollback();

    const Totals& totals = m_entry.bill().totals();
    // Counts only at "N", the setting under which WriteSettleRequest took this part off the
    // amounts sent.
    m_state.PublicPartAmount = m_params.insurance.paramSfxybfsjmje == u"N" ? totals.other : Money();
    m_state.ArrearsAllowance = m_settings.bjjesfbkkqfje == u"Y" ? Money() : m_form.arrearsAllowed;
    {
        m_state.RefundableDeposit = Money();
        if (v.AccountClassId != 0) {
            const db::ResultSet rows = db.query(S("SELECT TYJE01 FROM VW_SF_BRZHXX WHERE BRID00 = :lvBRID00"),
                                                {{S("lvBRID00"), v.PatientId}});
            if (!rows.empty())
                m_state.RefundableDeposit = rows.first().money(u"TYJE01");
        }
    }
    m_state.WalletPayAmount = Money();
    const Money H = totals.amount, D = m_state.DepositCoverAmount, R = m_state.RefundableDeposit,
                P = m_state.PublicPartAmount, A = m_state.ArrearsAllowance, B = m_form.accountBalance;
    // A tolerance of one unit, so that a rounding difference does not count as a shortfall.
    const Money eps = Money::fromUnits(1);
    Money W;
    QString walletText;
    if (m_params.payments.useEWallet == u"1" && m_form.walletCardFlag == u"1" && m_form.walletBalance > Money()) {
        W = m_form.walletBalance;
        // The wallet pays what the other sources leave open, and its whole balance if even that is
        // not enough. With H 100, D 30, T 100 and A 10, the others 0, 20 is open: a wallet of 50
        // pays 20, one of 15 pays 15. A negative result becomes 0.
        Money pays = (T + W + P + A - H - D - R + eps >= Money()) ? H + D + R - T - P - A : W;
        if (pays < Money())
            pays = Money();
        if (pays > Money())
            walletText = S(" 元,电子钱包支付: ") + amountText(pays);
    }
    log(S("[mzsfyjs]reply院内数据处理"), S("结束"), op);
    // The account balance after this bill: with T 100, B 50, H 100 and D 30 it is 20.00. It goes
    // below zero when the balance does not cover the patient's share.
    const QString E = amountText(T + B + P - H - D);
    QString result;
    // The two texts differ in the fund and account figures: at "Y" the serious-illness parts are
    // added to them, otherwise they are left out.
    if (m_params.insurance.paramGrzfsfbhsb == u"Y")
        result = S("医保预结算结果:本次结算总费用：") + amountText(T) + S(" 元,其中个人现金支付：") + amountText(D)
                 + S(" 元,统筹基金支付：") + amountText(pre.fundPaid + pre.seriousFundPaid) + S(" 元,个人帐户支付：")
                 + amountText(pre.accountPaid + pre.seriousAccountPaid) + S(" 元,保健基金支付: ") + amountText(pre.careFundPaid)
                 + S(" 元,商业保险支付: ") + amountText(pre.maternityPaid) + walletText + S(" 元,预交金账户余额:") + E;
    else
        result = S("医保预结算结果:本次结算总费用：") + amountText(T) + S(" 元,其中个人现金支付：") + amountText(D)
                 + S(" 元,统筹基金支付：") + amountText(pre.fundPaid) + S(" 元,个人帐户支付：") + amountText(pre.accountPaid)
                 + S(" 元,保健基金支付: ") + amountText(pre.careFundPaid) + S(" 元,商业保险支付: ")
                 + amountText(pre.maternityPaid) + walletText + S("元,预交金账户余额:") + E;
    // Decides whether the patient has to pay more in. With T 100, B 5, A 10, H 100 and D 30, and
    // no wallet or deposit, 15 is missing and 15.00 is asked for; a B of 20 covers it exactly.
    const Money cover = T + B + W + P + A - H - D - R + eps;
    const QString topUp = cover >= Money() ? S("应补交: 0.00 元")
                                           : S("应补交:") + amountText(Money() - (T + B + P + A - H - D - R)) + S("元");
    m_desk.showProcMessage(S("医保预结算成功"), result, topUp);
}

QString InsuredCharge::GetRetailUnitPrice(const QString& flag, const QString& pharmacyDept, const QString& defaultPrice,
                                          const QString& detailId, const QString& drugCode)
{
    // Only prescription lines have a pharmacy price to look up; others get their price back
    // unchanged, and so does a drug whose lookup finds nothing, null or zero. The caller can
    // therefore compare the result directly with what it passed in.
    if (flag != u"0")
        return defaultPrice;
    // A drug without its unit factor has no price in dosage units: the line's own price stands.
    const db::ResultSet rows = m_entry.db().query(
        S("SELECT ROUND(F.LSDJ00 * Q.ZHL000 / D.K2J000, 4) AS LSDJ00 FROM BM_YD0000 D, YF_MZCFMX Q, YF_YPKCXX F "
          "WHERE F.YPNM00 = D.YPNM00 AND Q.YPNM00 = D.YPNM00 AND D.K2J000 <> 0 AND Q.CFID00 = :LVCFID00 "
          "AND F.YFBMBH = :LVYFBMBH AND F.YPNM00 = :lvYPNM00"),
        {{S("LVCFID00"), detailId.trimmed().toLongLong()},
         {S("LVYFBMBH"), pharmacyDept.trimmed().toLongLong()},
         {S("lvYPNM00"), drugCode.trimmed().toLongLong()}});
    if (rows.empty() || rows.first().isNull(u"LSDJ00"))
        return defaultPrice;
    const Money price = rows.first().money(u"LSDJ00");
    return price == Money() ? defaultPrice : numberText(price);
}

// Builds the query for the bill's drugs from the same work tables and checking procedure as the
// pre-settlement, but without splitting at the ceiling, retail prices or dosage. The card number
// is the only patient key it sends.
bool InsuredCharge::WriteItemQueryRequest()
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    m_state.DrugRowCount = 0;
    m_state.RequestWritten = S("0");
    // The work rows only build the request: none of them outlives it.
    db::SaveScope scope(db);
    qint64 id = db.nextValue(S("SQ_SF_TEMP00_ID0000"));
    for (int row = 0; row < bill.lineCount(); ++row) {
        FeeLine& l = bill.line(row);
        if (l.itemId.trimmed().isEmpty())
            continue;
        WorkRow w;
        w.code = l.insItemCode.trimmed().isEmpty() ? v.InsItemCodePrefix + l.invoiceItemCode : l.insItemCode;
        w.sfyb = v.CatalogueLimited != 0 ? l.insItemFlag : S("Y");
        w.doctor = requestDoctor(l);
        w.doseTime = S("1");
        const Money product = times(l.price, l.quantity).rounded(2);
        // The same rule as in the settlement request: when price times quantity misses the amount,
        // the amount goes as a single unit.
        if (m_settings.ybdjslje == u"Y" && product != l.amount) {
            w.price = numberText(l.amount), w.quantity = S("1"), w.amount = l.amount;
        } else {
            w.price = numberText(l.price), w.quantity = l.quantity.text(), w.amount = l.amount;
            if (m_params.insurance.paramSfxybfsjmje == u"N" && l.otherAmount != Money())
                w.amount = w.amount - l.other;
        }
        insertWorkRow(db, id, l, w, m_settings.zyYbfpbh == u"Y");
    }
    // The sums go in before the database checks them against the lines.
    db.exec(S("INSERT INTO BM_SFCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) SELECT ID0000, FPXMMC, SUM(XMJE00), SFYB00 "
              "FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id GROUP BY ID0000, FPXMMC, SFYB00"),
            {{S("id"), id}});
    if (!checkRequestRows(S("SP_SF_MZSF00_YBJK02"), 0, id))
        return false;
    // Narrows the rows to the three drug categories, and has to be read before the rollback below
    // removes them.
    const db::ResultSet drugs =
        db.query(S("SELECT XMBH00, XMMC00 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000 "
                   "AND FPXMMC IN ('西药费', '成药费', '草药费') ORDER BY SFXMID, XMBH00"),
                 {{S("lvID0000"), id}});
    scope.rollback();
    m_state.RequestId = id;
    m_state.DrugRowCount = int(drugs.size());
    QStringList& lines = m_state.RequestLines;
    lines.clear();
    // The count announced here has to match the pairs of code and name that follow, so both come
    // from the same result.
    lines << S("[xmsfcx]") << S("request=TRUE") << S("cardno=") + v.PatientInsCardNo << S("jsfsbh=01")
          << S("cfxms0=") + QString::number(m_state.DrugRowCount) << S("[xmsfmx]");
    for (const db::Row& r : drugs)
        lines << r.str(u"XMBH00").trimmed() << text::leftGbkBytes(r.str(u"XMMC00"), 50).trimmed();
    if (!SaveInsuranceRequest(m_ask, lines, session::loginIni.insuranceClient.exchangeDir))
        return false;
    m_state.RequestWritten = S("1");
    return true;
}

bool InsuredCharge::itemQuery()
{
    if (!WriteItemQueryRequest())
        return false;
    return wait(interfaces::SplashTimer::Timer_lxsfcx) == 1;
}

// Does nothing for patients whose requests carry no department code. It is reached after a
// completed settlement and when settle is turned into a self-paid charge.
void InsuredCharge::sendDiagnoses()
{
    using namespace interfaces;
    if (!m_state.Request.sendsDeptCode)
        return;
    const FeeVisit& v = m_entry.visit();
    const QString today = m_entry.db().serverNow().toString(S("yyyyMMdd"));
    const VisitDiagnoses diagnoses = LoadVisitDiagnoses(m_form.registrationNo.trimmed(), today, today, v.PatientId);
    if (!m_params.insurance.paramSfxmybjk)
        WriteDiagnosisRequest(m_ask, diagnoses, v.InsuranceRegNo, v.PatientInsCardNo, ownCard());
}

// Returns false only when the exchange could not be carried out. A refused swipe keeps the known
// card number and lets the charge go on.
bool InsuredCharge::swipeCardAtSettlement()
{
    using namespace interfaces;
    if (session::gSettleSwipeCard != u"Y" || m_form.notSendToInsurer)
        return true;
    FeeVisit& v = m_entry.visit();
    InsuranceRequest request = m_state.Request;
    request.cardNo = v.PatientInsCardNo;
    request.personId = v.PatientInsId;
    const std::optional<bool> swiped = exchange(S("门诊挂号_刷卡"), request, ruralMark(), SplashTimer::Timer_GouKa,
                                                S("医保接口文件生成失败,医保操作失败!"));
    if (!swiped)
        return false;
    const QString card = m_state.LastReply.cardNo.trimmed();
    // The swiped card replaces a different stored number in the visit and in the patient record,
    // so that the requests after this one carry the card actually used.
    if (*swiped && card != v.PatientInsCardNo.trimmed()) {
        v.PatientInsCardNo = card;
        db::SaveScope save(m_entry.db());
        save.exec(S("UPDATE BM_BRXXB0 SET YBKH00 = :card WHERE BRID00 = :brid"), {{S("card"), card}, {S("brid"), v.PatientId}});
        save.commit();
    }
    return true;
}

// Makes sure the visit is registered with the insurer, then swipes the card and stores its
// balance. swipeBalance is assigned only after a successful swipe, so on a false result the
// caller's value is unchanged.
bool InsuredCharge::registerAndSwipeForAccount(Money& swipeBalance)
{
    using namespace interfaces;
    FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    const QString found =
        db.queryValue(S("SELECT MAX(TRIM(A.YBGHH0)) FROM SF_BRXXB0 A, BM_BMBM00 C WHERE A.GHKS00 = C.BMBH00 "
                        "AND A.GHRQ00 = :today AND A.GHID00 = :ghid AND A.BRID00 = :brid"),
                      {{S("today"), db.serverNow().toString(S("yyyyMMdd"))},
                       {S("ghid"), v.RegistrationId},
                       {S("brid"), v.PatientId}})
            .toString()
            .trimmed();
    v.InsuranceRegNo = found.isEmpty() ? S("0") : found;
    // The registration question already asks for the card to be inserted, so the second prompt is
    // dropped after a fresh registration.
    bool askForCard = true;
    if (v.InsuranceRegNo == u"0") {
        if (!m_ask.yes(S("医保登记确认"), S("该医保病人本日就诊尚未在医保中心登记,是否插入医保卡登记后再做本操作?")))
            return false;
        InsuranceRequest request = registrationRequest();
        const std::optional<bool> registered = exchange(S("门诊挂号_挂号"), request, ruralMark(), SplashTimer::Timer_GH00,
                                                        S("医保病人医保登记(挂号)接口文件生成失败,医保操作失败!"));
        if (!registered)
            return false;
        if (!*registered) {
            v.InsuranceRegNo = S("0");
            return false;
        }
        const QString dept = checkupDept(m_form);
        const bool checkup = dept == S("公务员体检") || dept == S("职工体检") || dept == S("居民体检");
        const InsuranceReply& reply = m_state.LastReply;
        v.InsuranceRegNo = (checkup ? reply.checkupSerialNo : reply.regSerialNo).trimmed();
        // The insurer's registration stands whatever the charge does next.
        db::SaveScope save(db);
        save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh, DBLB00 = :dblb, DBLBMC = :dblbmc WHERE TRIM(GHH000) = :ghh"),
                  {{S("ybghh"), v.InsuranceRegNo},
                   {S("dblb"), reply.benefitCategoryCode},
                   {S("dblbmc"), reply.benefitCategoryName},
                   {S("ghh"), m_form.registrationNo.trimmed()}});
        save.commit();
        askForCard = false;
    }
    if (askForCard && !m_ask.yes(S("确认"), S("请插入医保卡?")))
        return false;
    InsuranceRequest swipe = m_state.Request;
    swipe.cardNo = v.PatientInsCardNo;
    swipe.personId = v.PatientInsId;
    const std::optional<bool> swiped = exchange(S("门诊收费_刷卡"), swipe, ruralMark(), SplashTimer::Timer_SFSK,
                                                S("医保收费刷卡接口文件生成失败！"), {}, S("医保收费请求"));
    // Unlike swipeCardAtSettlement, a refused swipe ends the operation here, because the balance
    // it should bring is the purpose of the call.
    if (!swiped || !*swiped)
        return false;
    // The balance is the client's text: only a number is stored.
    swipeBalance = interfaces::ReadReplyNumber(m_state.LastReply.accountBalance).amount;
    db::SaveScope save(db);
    tables::Accounts::setInsuranceShares(db, v.PatientId, swipeBalance, swipeBalance);
    save.commit();
    return true;
}

void StoreInsuredCardReply(db::Connection& db, qint64 patientId, Money balance, const QString& storedCardNo,
                           const QString& cardNo)
{
    // Balance and card number share one save, so either both are stored or neither. The card is
    // written only when it differs from the stored one, and the comparison is exact, spaces
    // included.
    db::SaveScope save(db);
    tables::Accounts::setInsuranceBalance(db, patientId, balance);
    if (storedCardNo != cardNo)
        save.exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = :card WHERE BRID00 = :patient"),
                  {{QStringLiteral("card"), cardNo}, {QStringLiteral("patient"), patientId}});
    save.commit();
}

} // namespace his::charge
